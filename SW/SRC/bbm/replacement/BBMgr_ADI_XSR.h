// XSR with the ADI boot loader: the GBBM v2.2 replacement layout of the ZEB
// file scheme with a boot area in blocks 0 to 7, whose first boot-code blocks
// are placed on its good blocks by skipping and which takes no part in
// replacement; the user data start at block 8. The special pages carry the
// scheme's own three-byte spare code (adi_xsr::GetECC) and a shared empty map.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_ADI_XSR : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlkAmount + 6; }
  u32 NumBlocksReadGet() override { return m_DataBlkAmount + 6; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_ADI_XSR() override;
  virtual u32 PCBBufferGenerate();
  virtual u32 CalculateReplacementBlks();

  void InitializePartInfo();
  void SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void SetSpareAreaValuesLargeDW(unsigned char* page, unsigned char* spare, unsigned char special_block);
  void GetECC(const unsigned char* data, unsigned char* ecc);
  void SwapEndianBuff(unsigned char* buf, u32 len, u32 width);
  const char* File() const;

  static constexpr unsigned char kKinds = 5;
  static constexpr u32 kBootAreaBlocks = 8;
  // The layout arithmetic counts the user area from block 0; the boot area
  // below block 8 has its own translation.
  static constexpr u32 m_usUBAStartNo = 0;

  unsigned char m_bus_width = static_cast<unsigned char>(m_dev_word_bits);
  u32 m_usRBAStartNo = 0;
  u32 m_usRBABlkAmount = 0;
  u32 m_DataBlkAmount = 0;
  u32 m_UnlockedAreaStartBlk = 0;
  unsigned char m_partition_num = 0;
  u32 m_dwBootLoaderBlks = 0;
  u32 m_first_rsv_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_rsv_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_first_LPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_LPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_first_UPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_second_UPCB_blk[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
  u32 m_pcb_buf_size = 0;
  HostMem<unsigned char> m_ULockPCBBuf[4];
  HostMem<unsigned char> m_PartInfoBuf[4];
  HostMem<unsigned char> m_LockPCBBuf[4];
  HostMem<unsigned char> m_UnlockedMapBuf[4];
  HostMem<unsigned char> m_LockedMapBuf[4];
  HostMem<unsigned char> m_EmptyMapBuf;
  HostMem<unsigned char> m_PageAsmBuf[4];
  HostMem<unsigned char> m_ErasedPageBuf;
  u32 m_dwDevicePartitionID[31] = {};
  u32 m_dwDevicePartitionAttribute[31] = {};
  u32 m_dwDevicePartitionStart[31] = {};
  u32 m_dwDevicePartitionLength[31] = {};
  HostMem<unsigned char> m_PartitionRecord;

  // The setting "Unlocked area: Start block" as read.
  u32 m_unlocked_value = 0;
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

  bool Spare512Values() const { return m_bus_width == 8; }
};
