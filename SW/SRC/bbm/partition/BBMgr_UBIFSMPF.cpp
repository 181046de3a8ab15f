/*
 * Supplies header pages for the spare blocks of UBI partitions and finds a device block for
 * logical block 0 when the image is short. AfterMapping corrects a DUT's finished block map, and
 * PageData decides what a spare block receives. Both derive block 0's partition from
 * SpareRangeOf(m_img_blocks - 1), so a change to one must be made in the other.
 */
#include "bbm/partition/BBMgr_UBIFSMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("UBIFS Multiple Partition Style", 0x11A, "..\\BBMgr_UBIFS", &BBMgr_UBIFSMPF::Construct)

const UbiPartitionScheme::Variant BBMgr_UBIFSMPF::kVariant = {
    .class_name = "BBMgr_UBIFSMPF",
    .file = kSchemeFile,
    .indexed_flags = true,
    .blank_state_trace = false,
    .short_image_block0 = true,
    .dwend_assert = "assert failed: dwEnd <= m_img_blocks",
    .blank_info_fmt = "ubi: [%d], dwinfo -> start = %d, end = %d\n",
    .loaded_line = "UBI Loading complete\n",
    .translate_trace = TRACE_NONE};

BBMgr_UBIFSMPF::~BBMgr_UBIFSMPF() { ose::dbgprintf("BBMgr_UBIFSMPF: dtor\n"); }

BadBlockMgr* BBMgr_UBIFSMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_UBIFSMPF>(params); }

// Page 0 of the header block is passed over: with raw pages of 2112 bytes, partition 2 is read
// from byte 6336.
bool BBMgr_UBIFSMPF::LoadHeaderPage(u32 p, unsigned char* page) { return ReadHeaderPage(u64{p + 1} * m_page_sz_bytes, page); }

void BBMgr_UBIFSMPF::AfterMapping(int dut) {
  if (!m_ImageShort || !m_dwBlockMap[dut] || m_img_blocks == 0) return;
  u32* map = m_dwBlockMap[dut];
  // Unmapping block 0 first means that each early return below leaves it without a device block.
  map[0] = kNoBlock;
  // Block 0 stands for the spare block the image has no room for: the last
  // device block, when it is that partition's, good, and no other's.
  const u32 last = m_dev_blocks - 1;
  const u32 p = SpareRangeOf(m_img_blocks - 1);
  if (p == kMaxPartitions || ListedCount(dut) != 0) return;
  const ubi::PartitionRecord& r = m_header.Part(p);
  // A partition with PStart 100 and PSize 28 covers 100 to 127, so 127 passes and 128 does not;
  // the 64-bit sum cannot wrap.
  if (last < r.PStart || u64{last} >= u64{r.PStart} + r.PSize) return;
  for (u32 b = 1; b < m_img_blocks; ++b)
    if (map[b] == last) return;
  map[0] = last;
}

void BBMgr_UBIFSMPF::PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  u32 p = kMaxPartitions;
  if (blk == 0 && m_img_blocks > 0)
    p = SpareRangeOf(m_img_blocks - 1);
  else if (m_tot_real_img_blks <= blk && blk <= m_tot_img_blks)
    p = SpareRangeOf(blk);
  // Ordinary data blocks leave here with mode and data untouched.
  if (p == kMaxPartitions) return;
  if (page == 0)
    GiveToMapped(blk, page, m_pUBIHdrPage[p], true, mode, data);
  else
    GiveNothing(mode, data);
}
