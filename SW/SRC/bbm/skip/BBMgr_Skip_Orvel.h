// Plain skipping with the blocks between and after the configured partitions
// deselected, and page 0 of block 0 replaced per socket by a partition header
// telling where each of nine partitions starts on that socket's device and how
// far it extends once bad blocks are skipped.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_Orvel : public BBMgr_Skip {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kHeadBytes = 428;
  static constexpr u32 kHeadEntries = 9;

  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_Orvel() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  int GenerateHead();
  static void SwapEndianBuff_4BYTE(unsigned char* buf, u32 len);

  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  HostMem<unsigned char> m_pPageBuf[4];
  u32 m_blocksize = 0;
  u32 m_dwPartitionGapBlocks[kParts] = {};
  HostMem<unsigned char> m_pHeadBuf;

 protected:
  const char* File() const override;

 private:
  bool Used(u32 n) const { return m_dwDevicePartitionStartBlock[n] != 0xFFFFFFFFu; }
  // Deselects the count blocks below top (top - 1 downwards), on the device only.
  void DeselectBelow(u64 top, u64 count);
  const char* m_refusal = nullptr;
};
