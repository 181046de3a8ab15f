// Samsung GBBM2_UPCB: GBBM2 whose special blocks are read back, whose LPCB
// page 0 can take its image data from the image's last block, and whose
// large pages also carry copies of the unlocked header and map in UPCB#2.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/replacement/GbbmPageForm.h"

class BBMgr_GBBM2_UPCB : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlkAmount + 3; }
  u32 NumBlocksReadGet() override { return m_DataBlkAmount + 3; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_GBBM2_UPCB() override;
  virtual u32 PCBBufferGenerate();
  virtual u32 CalculateReplacementBlks();
  virtual void PageDataGetExtra(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info);

  void SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char special_block);
  const char* File() const;
  // 512 words, or 1024 and 2048 words holding four sectors.
  gbbm2::PageForm SpecialPageForm() const;

  static constexpr char m_OS_startblk_str[] = "OS: Start block";
  static constexpr char m_OS_numblks_str[] = "OS: Number of blocks";
  static constexpr char m_LPCB_location_str[] = "LPCB location in image file";

  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_usUBAStartNo = 0;
  u32 m_DataBlkAmount = 0;
  u32 m_UnlockedAreaStartBlk = 0;
  u32 m_LPCB_Location = 0;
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
  // Image pages from outside the window, one at a time.
  HostMem<unsigned char> m_ExtraPageBuf;

  u32 m_unlocked_value = 13;
  const char* m_refusal = nullptr;

  // 512-word pages get the 8-bit spare values on every bus.
  bool Spare512Values() const { return true; }
  void ReadVariantSettings();
};
