// Plain skipping for 2048-byte-page devices of the i.MX51: the image blocks of
// each partition from the settings are selected, and page 0 of the device's
// last two blocks receives a per-socket two-bit-per-block bad-block table
// ("Bbt0" in the last block, the mirror "1tbB" before it) with an 8-byte BCH code.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_Skip {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kTablePageBytes = 2112;

  BBMgr_Skip_iMX51_2Kpage(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                          u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                          u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                          u32 bad_blk_mark_offset);
  ~BBMgr_Skip_iMX51_2Kpage() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  static void ParseBlockNum(u32 blk, u32& index, u32& mask);

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwRawPageBytes;
  u32 m_dwRawBlockBytes;
  u32* m_dwBlockMap[4];
  unsigned char* m_pBBTBuf;
  u32 m_dwDevicePartitionStartBlock[kParts];
  u32 m_dwDevicePartitionEndBlock[kParts];
  u32 m_dwPartitionLength[kParts];
  u32 m_dwPartitionSize[kParts];
  u32 m_dwPartitionCount;

 private:
  // Both table pages of a socket from all-good, with their signatures and codes.
  void ResetTables();
  unsigned char* TablePage(int dut, bool main_copy) const;
  void Refuse(u32 code, int line, const char* reason);
  const char* m_refusal;
};
