// Samsung GBBM2: the image keeps its blocks one to one; a bad block is
// replaced from the replacement block area (RBA) at the device end, and the
// replacements are recorded per socket in control pages: the LPCB (highest
// good block) carries the locked area's header and map, UPCB#1 (lowest good
// RBA block) the unlocked area's, UPCB#2 (the next) stays erased.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/replacement/GbbmPageForm.h"

class BBMgr_GBBM2 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlkAmount + 3; }
  u32 NumBlocksReadGet() override { return m_DataBlkAmount; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_GBBM2() override;
  virtual u32 PCBBufferGenerate();
  virtual u32 CalculateReplacementBlks();

  void SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char special_block);
  const char* File() const;
  // 512 words, or 1024 words of four sectors (a 16-bit bus).
  gbbm2::PageForm SpecialPageForm() const;

  static constexpr char m_OS_startblk_str[] = "OS: Start block";
  static constexpr char m_OS_numblks_str[] = "OS: Number of blocks";

  unsigned char m_bus_width = static_cast<unsigned char>(m_dev_word_bits);
  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_usUBAStartNo = 0;
  u32 m_DataBlkAmount = 0;
  u32 m_UnlockedAreaStartBlk = 0;
  u32 m_LPCBBlk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_UPCB1Blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_UPCB2Blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_pcb_buf_size = 0;
  HostMem<unsigned char> m_ULockPCBBuf[4];
  HostMem<unsigned char> m_PartInfoBuf[4];
  HostMem<unsigned char> m_LockPCBBuf[4];
  HostMem<unsigned char> m_UnlockedMapBuf[4];
  HostMem<unsigned char> m_LockedMapBuf[4];
  HostMem<unsigned char> m_ErasedPageBuf;
  HostMem<unsigned char> m_PageAsmBuf[4];

  // The setting "Unlocked area: Start block" as read (absent: 13).
  u32 m_unlocked_value = 13;
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

  // 512-word spare areas of 16-bit buses stay erased.
  bool Spare512Values() const { return m_bus_width == 8; }
  void ReadVariantSettings() {}
};
