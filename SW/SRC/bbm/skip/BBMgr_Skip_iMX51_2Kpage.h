// Plain skipping for 2048-byte-page devices of the i.MX51: the image blocks of
// each partition from the settings are selected, and page 0 of the device's
// last two blocks receives a per-socket two-bit-per-block bad-block table
// ("Bbt0" in the last block, the mirror "1tbB" before it) with an 8-byte BCH code.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_Skip {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kTablePageBytes = 2112;

  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_iMX51_2Kpage() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  static void ParseBlockNum(u32 blk, u32& index, u32& mask);

  u32 m_dwMainBytes = 0;
  u32 m_dwSpareBytes = 0;
  u32 m_dwRawPageBytes = 0;
  u32 m_dwRawBlockBytes = 0;
  HostMem<u32> m_dwBlockMap[4];
  HostMem<unsigned char> m_pBBTBuf;
  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwPartitionCount = 0;

 protected:
  const char* File() const override;

 private:
  // Both table pages of a socket from all-good, with their signatures and codes.
  void ResetTables();
  unsigned char* TablePage(int dut, bool main_copy) const;
  void Refuse(u32 code, int line, const char* reason);
  const char* m_refusal = nullptr;
};
