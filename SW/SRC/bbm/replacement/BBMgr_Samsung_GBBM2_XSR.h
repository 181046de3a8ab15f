// Samsung GBBM2 for XSR: the GBBM2 layout (UPCB#1, UPCB#2 and the LPCB per
// socket) with the partition entries of the ZEB file scheme written as a
// "PARTI" page into the LPCB; the locked map is tagged FE FC 00 00, and large
// special pages carry a three-byte code per sector (xsr::ECC_GenM).
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/replacement/GbbmPageForm.h"

class BBMgr_Samsung_GBBM2_XSR : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlkAmount + 3; }
  u32 NumBlocksReadGet() override { return m_DataBlkAmount; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_Samsung_GBBM2_XSR() override;
  virtual u32 PCBBufferGenerate();
  virtual u32 CalculateReplacementBlks();

  void InitializePartInfo();
  void SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char special_block);
  const char* File() const;
  // 512 words, or 1024 words of exactly four sectors.
  gbbm2::PageForm SpecialPageForm() const;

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
  u32 m_dwDevicePartitionID[31] = {};
  u32 m_dwDevicePartitionAttribute[31] = {};
  u32 m_dwDevicePartitionStart[31] = {};
  u32 m_dwDevicePartitionLength[31] = {};
  unsigned char m_partition_num = 0;
  HostMem<unsigned char> m_PartitionRecord;

  // The setting "Unlocked area: Start block" as read (absent: 13).
  u32 m_unlocked_value = 13;
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

  // 512-word spare areas of 16-bit buses take the v2.2 form.
  bool Spare512Values() const { return m_bus_width == 8; }
  void ReadVariantSettings() {}

 private:
  void Page512Wide(u32 d, u32 page, DATA_MODE_E& mode, unsigned char* data[4]);
  void Page1024(u32 d, u32 page, DATA_MODE_E& mode, unsigned char* data[4]);
};
