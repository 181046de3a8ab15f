// Plain skipping that refuses a device with a bad block in blocks 0 to 9: such
// a socket fails as the block is reported. Gives the scan a mark-code list
// that tests spare bytes 5, 21, 37 and 53 of a large page.
#pragma once
#include "bbm/skip/SkipOnMgr.h"

namespace skipfiles {
inline constexpr char kRalvenor[] = "..\\BBMgr_Skip_Ralvenor";
}

class BBMgr_Skip_Ralvenor : public SkipOnMgr<skipfiles::kRalvenor> {
 public:
  BBMgr_Skip_Ralvenor(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                      u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                      u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                      u32 bad_blk_mark_offset);
  ~BBMgr_Skip_Ralvenor() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int ReportBadBlock(u16 dut_mask, u32 blk) override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  // Shared with the required-good-blocks scheme.
  // Raises the large-page error unless the spare area has 64 words.
  static void LargePageCheck(const BadBlockMgr* m, const char* file);
  // A list of m_spare_sz codes, all SKIP but the last (END); on an 8-bit bus
  // `byte_code` at the given entries, on a 16-bit bus WORD_GOOD at entry 0.
  // Entries past the list are not placed. Null without host memory.
  static u16* MarkListBuild(BadBlockMgr* m, u16 byte_code, const u32* entries, u32 n, const char* file);
  // A bad block inside [start, start + size) fails its sockets at once and is
  // not listed; any other one is listed as by default.
  static int ProtectedReport(BadBlockMgr* m, u16 dut_mask, u32 blk, u32 start, u32 size, const char* cls);

  u32 m_protected_blk_start;
  u32 m_protected_blk_size;
  u16* m_pSpecialBBmark;
};
