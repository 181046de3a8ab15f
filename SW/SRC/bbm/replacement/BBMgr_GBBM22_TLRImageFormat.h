// GBBM v2.2 for the TLR image format: the GBBM2 areas and replacements with
// six special blocks per socket (two reserved, two UPCB copies, two LPCB
// copies), replacement maps of up to four sectors, a partition page
// ("XSRPARTI") and an EZEB information page. The 28 control-page buffers lie
// in the host's work space.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_GBBM22_TLRImageFormat : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlkAmount + 6; }
  u32 NumBlocksReadGet() override { return m_DataBlkAmount; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_GBBM22_TLRImageFormat() override;
  virtual u32 PCBBufferGenerate();
  virtual u32 CalculateReplacementBlks();

  void InitializePartInfo();
  void SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char special_block);
  const char* File() const;
  // The EZEB information page over a kind-6 buffer.
  void PutInfoPage(unsigned char* main) const;

  static constexpr unsigned char kKinds = 7;
  static constexpr u32 kSlots = 7 * 4;

  unsigned char m_bus_width = static_cast<unsigned char>(m_dev_word_bits);
  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_usUBAStartNo = 0;
  u32 m_DataBlkAmount = 0;
  u32 m_UnlockedAreaStartBlk = 0;
  u32 m_first_rsv_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_rsv_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_first_UPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_UPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_first_LPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_LPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_pcb_buf_size = 0;
  // Slots of the work space.
  unsigned char* m_ULockPCBBuf[4] = {};
  unsigned char* m_PartInfoBuf[4] = {};
  unsigned char* m_LockPCBBuf[4] = {};
  unsigned char* m_UnlockedMapBuf[4] = {};
  unsigned char* m_LockedMapBuf[4] = {};
  unsigned char* m_ULockPCB2Buf[4] = {};
  unsigned char* m_EZEBInfoBuf[4] = {};
  HostMem<unsigned char> m_ErasedPageBuf;
  HostMem<unsigned char> m_PageAsmBuf[4];
  u32 m_EZEBID = 0;
  u32 m_EZEBSize = 0;
  unsigned char m_EZEBInf[512] = {};
  u32 m_NumOfPartEntry = 0;
  u32 m_dwDevicePartitionID[31] = {};
  u32 m_dwDevicePartitionAttribute[31] = {};
  u32 m_dwDevicePartitionStart[31] = {};
  u32 m_dwDevicePartitionLength[31] = {};
  HostMem<unsigned char> m_PartitionRecord;

  // The setting "Unlocked area: Start block" as read (absent: 13).
  u32 m_unlocked_value = 13;
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

  // 512-word spare areas of 16-bit buses take the v2.2 form.
  bool Spare512Values() const { return m_bus_width == 8; }
};
