// QLM NAND training: every image block stays at its own block; a bad block of
// the user area is replaced from a pool at the device end. The two highest
// good blocks of each device take the image's last two blocks with the
// tables the platform reads: the next free pool block, a bit mask of the
// replaced blocks and the list of replaced bad blocks, each table page with
// a fresh parity code per 256 bytes in its spare area.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"

class BBMgr_MTK_QLM : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_MTK_QLM() override;
  virtual u32 CalculateReplacementBlks();

  // The spare code of a table page over its first 2048 main bytes.
  void UpdateECCLargeBlk(unsigned char* data, unsigned char* spare);

  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_usUBAStartNo = 0;
  u32 m_usBitMaskSize = 0;
  u32 m_usBBTSize = 0;
  u32 m_page_bytes = 0;  // raw page: main and spare bytes
  u32 m_NextReplaceBlk[4] = {};
  u32 m_usUBABlocks = 0;
  HostMem<unsigned char> m_BadBlkTable[4];
  HostMem<unsigned char> m_BitMaskTable[4];
  HostMem<unsigned char> m_page_buf[4];
  u32 m_TableBlk[4][2] = {{kNoBlock, kNoBlock}, {kNoBlock, kNoBlock}, {kNoBlock, kNoBlock}, {kNoBlock, kNoBlock}};

  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

 private:
  // Bytes each per-socket buffer was taken with (a repeated Initialize keeps them).
  u32 m_bbt_bytes = 0;
  u32 m_mask_bytes = 0;
  u32 m_buf_bytes = 0;
  // The table pages last served, for the streaming path's second look.
  pseudo_window::LastServed m_served;
  void Tables(u32 page, u32 blk, unsigned char* data[4], DATA_MODE_E& mode, const unsigned char* image);
};
