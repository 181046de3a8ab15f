/*
 * Builds one bad-block table page per socket and serves it in place of the image's page 0 in each
 * block of the last used partition. AfterPlacement prepares the mark codes, Initialize finds the
 * first table block and allocates the four page buffers, and BadBlocksReadNotify fills those
 * buffers from the bad-block lists before it maps the blocks. PageDataGet then hands out the
 * finished buffers, so these steps must have run before a table page is asked for. Index s is the
 * socket printed as 4 - s.
 */
#include "bbm/controller/BBMgr_NFC_GMPF_LinBBT.h"

#include <cstdio>
#include <cstring>

#include "ModHeap.h"
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/NfcTableHeader.h"
#include "bbm/controller/TwoBitTable.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Multi-Partition w NFC an BBT", 0xA0, "..\\BBMgr_NFC_GMPF_LinBBT",
                    &BBMgr_NFC_GMPF_LinBBT::Construct)

namespace {
const MPFModel::Variant kVariant = {.file = kSchemeFile,
                                    .shortage_fmt = "Not enough blocks in partition %d on DUT%d  ",
                                    .announce = MPFModel::ANNOUNCE_ALL};
// The bit map fills the data bytes of the one coded sector.
constexpr u32 kTableBytes = two_bit_table::kSectorData;
}  // namespace

BBMgr_NFC_GMPF_LinBBT::~BBMgr_NFC_GMPF_LinBBT() {
  ose::dbgprintf("BBMgr_NFC_GMPF_LinBBT: dtor \n");
  // The count must equal the one given to NewArray in AfterPlacement.
  modheap::DeleteArray(m_fixedMarks, kMarkCodes);
}

BadBlockMgr* BBMgr_NFC_GMPF_LinBBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_NFC_GMPF_LinBBT>(p); }
const MPFModel::Variant& BBMgr_NFC_GMPF_LinBBT::Var() const { return kVariant; }

void BBMgr_NFC_GMPF_LinBBT::AfterPlacement() {
  MPFModel::AfterPlacement();
  m_fixedMarks = modheap::NewArray<u16>(kMarkCodes);
  // With no table HasSpecialBBmark answers false and GetSpecialBBmark returns null.
  if (!m_fixedMarks) return;
  if (m_dev_word_size == 1) {
    // The index is the spare position to check: 0 and 53 here, 0 and 5 on a 16-bit bus. The end
    // code follows directly after the last checked position.
    m_fixedMarks[0] = SPECIAL_BBMARK_LOW_GOOD;
    m_fixedMarks[53] = SPECIAL_BBMARK_LOW_GOOD;
    m_fixedMarks[54] = SPECIAL_BBMARK_END;
  } else if (m_dev_word_size == 2) {
    m_fixedMarks[0] = SPECIAL_BBMARK_WORD_GOOD;
    m_fixedMarks[5] = SPECIAL_BBMARK_WORD_GOOD;
    m_fixedMarks[6] = SPECIAL_BBMARK_END;
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, "device data width specified niether 16 nor 8!?");
  }
}

void BBMgr_NFC_GMPF_LinBBT::Initialize() {
  MPFModel::Initialize();
  // The Start of the last used partition; a single partition gets no table.
  m_dwBBTStartBlock = m_dev_blocks;
  u32 last = kUnused;
  for (u32 n = 0; n < MaxPartitions(); ++n)
    if (IsPartitionUsed(n)) last = n;
  // With used partitions starting at 0, 100 and 900 the table blocks begin at 900. If the last
  // start equals that of partition 0, m_dev_blocks stays in place and stands for no table.
  if (last != kUnused && m_dwDevicePartitionStartBlock[last] != m_dwDevicePartitionStartBlock[0])
    m_dwBBTStartBlock = m_dwDevicePartitionStartBlock[last];
  // Buffers from an earlier call are kept. One that cannot be allocated stays null, and
  // BadBlocksReadNotify fails its socket if that is active.
  for (auto& b : m_pBBTPageBuf)
    if (!b) {
      if (b.Alloc(m_flashapi_p, m_page_sz_bytes))
        std::memset(b, 0xFF, m_page_sz_bytes);
      else
        SchemeRaise(bbm_err::kParameter, __LINE__, "No Enough memory allocated ");
    }
}

// The caller has checked that the buffer exists and that the page holds a whole coded sector;
// neither is tested here.
void BBMgr_NFC_GMPF_LinBBT::BuildTablePage(int s) {
  u8* p = m_pBBTPageBuf[s];
  // Erasing first drops the marks of the previous devices and leaves every block good until the
  // loop below marks the listed ones.
  std::memset(p, 0xFF, m_page_sz_bytes);
  u8* sig = p + nfc_table::kHeaderAt;
  if (m_dev_word_size == 1) {
    two_bit_table::PutSignature(sig, two_bit_table::kMain, 1);
  } else if (m_dev_word_size == 2) {
    // The signature's 16-bit words as a little-endian controller sees them.
    const u8 kWords[7] = {'b', 'B', '0', 't', 0xFF, 1, 0xFF};
    std::memcpy(sig, kWords, sizeof kWords);
  } else {
    ose::dbgprintf("Not Supportted !!!  \n");
  }
  // Only the blocks whose pair lies in the sector's data bytes: a pair past
  // them would land on the signature.
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    if (b < m_dev_blocks && two_bit_table::ByteOf(b) < kTableBytes) two_bit_table::MarkBad(p, b);
  }
  // Must come after the map and the signature, because the parity covers both. calc_ecc stores its
  // nine bytes seven past the second argument, and it has read all its input before it writes, so
  // both arguments may point into one page.
  calc_ecc(p, p + nfc_table::kHeaderAt);
  ose::dbgprintf("  ECC for Socket# %d: ", 4 - s);
  for (u32 j = 0; j < nfc_table::kParityBytes; ++j) ose::dbgprintf("%02X ", p[nfc_table::kParityAt + j]);
  ose::dbgprintf("\n");
}

int BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() {
  ose::dbgprintf(" BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() \n");
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  ose::dbgprintf(" BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify(); Build BBT \n");
  const bool sector_fits = m_page_sz_bytes >= nfc_table::kSectorBytes;
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < 4; ++s) {
    if (!m_pBBTPageBuf[s] || !m_dwBlockMap[s]) {
      // A socket without its table page or map cannot be programmed.
      if ((active & (1u << s)) && FailSocket(s, nullptr)) r = 1;
      continue;
    }
    // On a page smaller than the sector the buffer stays as Initialize left it, since the layout
    // would run past its end.
    if (sector_fits) BuildTablePage(s);
  }
  ose::dbgprintf(" Call:  BBMgr_NFC_GMPF_LinBBT::MapBlocks() \n");
  ose::dbgprintf("BBMgr_NFC_GMPF_LinBBT::MapBlocks() \n");
  // A refusal by MapBlocks replaces the 1 that a failed socket may have left in r.
  if (const int refused = MapBlocks()) return refused;
  return r;
}

int BBMgr_NFC_GMPF_LinBBT::BlockNumTranslate(u32 blk, u32* phys) {
  const int r = MPFModel::BlockNumTranslate(blk, phys);
  // All four entries are checked, whether or not the socket is active, and r is returned as the
  // model gave it.
  for (int s = 0; s < 4; ++s)
    if (phys[s] >= m_dev_blocks) SchemeRaise(bbm_err::kNoBlock, __LINE__, nullptr);
  return r;
}

int BBMgr_NFC_GMPF_LinBBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                       ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__, nullptr);
    return 0;
  }
  const bool table_page = blk >= m_dwBBTStartBlock && page == 0;
  if (table_page && pseudo_window::Is(info)) {
    // The streaming path's second look: the pages built at power-up.
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < 4; ++s)
      if (m_pBBTPageBuf[s]) data[s] = m_pBBTPageBuf[s];
    pseudo_window::Fill(info, m_pBBTPageBuf, m_page_sz_bytes);
    return 1;
  }
  mode = DATA_MODE_COMMON;
  // The image page is fetched for a table page too, which supplies r. The call takes mode and data
  // by reference, so the per-socket values have to be set after it.
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!table_page) return r;
  ose::dbgprintf("  Location of BBT is Block# %d; page %d \n", blk, page);
  mode = DATA_MODE_PER_DUT;
  // A socket without a buffer keeps the pointer it got from the image.
  for (int s = 0; s < 4; ++s)
    if (m_pBBTPageBuf[s]) data[s] = m_pBBTPageBuf[s];
  return r;
}
