// WX HiFFS: the last M + 2 device blocks are the HiFFS reserved area; its two
// lowest good blocks are the map blocks, whose page 0 carries the socket's map
// sector, and bad blocks below it are replaced from its top downward.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_WX_HIFFS : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_WX_HIFFS() override;

  // Largest m_blk_bad_max whose area (M + 2 blocks) the 120 entries describe.
  static constexpr u32 kMaxBad = 118;

  u32 m_MapImgBlk1 = 0;
  u32 m_MapImgBlk2 = 0;
  u32 m_AreaStart = 0;
  u32 m_Map_PhyBlk_1[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_Map_PhyBlk_2[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  HostMem<u8> m_pMapPage1[4];
  HostMem<u8> m_pMapPage2[4];
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

 private:
  // The map sectors of DUT s; false when a replacement would leave the area or
  // meet a map block.
  bool BuildSectors(int s);
};
