/*
 * Turns the table page supplied in the image into one page per socket, with that socket's bad
 * blocks entered. BadBlocksReadNotify looks for the page's signature in the image before anything
 * else is done, and PageDataGet tests it again on the page it receives. AfterMapping chooses the
 * physical block of the table within the last used partition. m_built records whether
 * m_pBBTPageBuf holds finished pages, and only then are pseudo window requests served from it.
 */
#include "bbm/controller/BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <cstdio>
#include <cstring>

#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC_IMX_ECC & BBT", 0xAD, "..\\BBMgr_GMPF_NFC_IMX_ECC_BBT",
                    &BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct)

namespace {
// Shared by every object of the class and kept from one job to the next.
s32 max_partitions = 0;
u32 alg_debug = 0;
const TemplateVariant kVariant = {
    .class_name = "BBMgr_GMPF_NFC_IMX_ECC_BBT", .file = kSchemeFile, .pre_prog_blocks = 1};
// All six bytes are compared, so a page that starts with "Bbt0" but differs in byte 4 or 5 counts
// as unsigned.
const u8 kImageSignature[6] = {'B', 'b', 't', '0', 1, 0xFF};
const char kUnsigned[] = "Bbt0 Signature not found in image.bin";
}  // namespace

BBMgr_GMPF_NFC_IMX_ECC_BBT::~BBMgr_GMPF_NFC_IMX_ECC_BBT() { ose::dbgprintf("BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct(BB_SCHEME_PARAMS* p) {
  return PlaceScheme<BBMgr_GMPF_NFC_IMX_ECC_BBT>(p);
}
const TemplateVariant& BBMgr_GMPF_NFC_IMX_ECC_BBT::Var() const { return kVariant; }
u32& BBMgr_GMPF_NFC_IMX_ECC_BBT::AlgDebug() const { return alg_debug; }
s32& BBMgr_GMPF_NFC_IMX_ECC_BBT::MaxPartitions() const { return max_partitions; }

// The table block is pre-programmed only while it is selected: announced with
// the partitions, or its socket's table and its image pages 1 .. 63 would
// never reach a device.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::Initialize() {
  ImxNfcTemplate::Initialize();
  // Without this exit a block count of 0 would wrap to a huge sector number below.
  if (m_dwUsedPartitions == 0 || m_dev_blocks == 0) return;
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

// The last used partition is skip-mapped as the others; the table copy goes to
// the highest good block at or below its End that none of its announced
// blocks uses.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::AfterMapping(int s) {
  if (m_dwUsedPartitions == 0) return;
  const u32 n = m_dwUsedPartitions - 1;
  u32* map = m_dwBlockMap[s];
  const u32 last = m_dev_blocks - 1;
  const u32 S = m_dwDevicePartitionStartBlock[n];
  // An End past the device is cut to the last block, which keeps the search inside the block map.
  const u32 E = m_dwDevicePartitionEndBlock[n] < m_dev_blocks ? m_dwDevicePartitionEndBlock[n] : last;
  // Summed in 64 bits so that a large Start plus length can't wrap and hide announced blocks from
  // the test.
  const u64 stop = static_cast<u64>(S) + m_dwPartitionLength[n];
  // The entry of the last block is left out of the comparison because it is the one about to be
  // replaced.
  auto taken = [&](u32 p) {
    for (u64 l = S; l < stop && l < m_dev_blocks; ++l)
      if (l != last && map[l] == p) return true;
    return false;
  };
  // With a partition of 1000 to 1023, ten announced blocks and 1023 and 1022 bad, the search stops
  // at 1021. It is signed so that it can pass below a Start of 0 and end.
  s64 cand = E;
  while (cand >= static_cast<s64>(S) && (IsListedBad(s, static_cast<u32>(cand)) || taken(static_cast<u32>(cand))))
    --cand;
  if (cand < static_cast<s64>(S) || static_cast<s32>(S) < 0) {
    // No good block is free, so the table block is unmapped and only this socket fails.
    map[last] = kNoBlock;
    std::snprintf(m_szMsg, sizeof m_szMsg, "Too many bad (%d) blocks in partition %d on DUT%d",
                  m_BadBlksInPartition[s][n], n, SocketNumChange(s + 1));
    Log();
    FailSockets(static_cast<u8>(1u << s), nullptr, m_BadBlksInPartition[s][n], kTableAreaFail);
    return;
  }
  map[last] = static_cast<u32>(cand);
  if (map[last] != last) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Mapped socket: %d  BB/PP-table blocks to: %d ", 4 - s, map[last]);
    Log();
  }
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PrintMapping() {
  if (m_dwDebugLevel == 0) return;
  PrintPartitionTables(static_cast<u32>(max_partitions));
  for (int d = 3; d >= 0; --d) PrintMappedBlocks(d);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::ReportUnsigned(u32 page) {
  std::snprintf(m_szMsg, sizeof m_szMsg, "BB-TABLE not found in image.bin - %d", page);
  Log();
  Raise(bbm_err::kFailed, __LINE__, kUnsigned);
}

// Runs the signature test ahead of the base class, so an unsigned image is refused for all sockets
// at once. When the partitions are already refused, the image is not looked at.
int BBMgr_GMPF_NFC_IMX_ECC_BBT::BadBlocksReadNotify() {
  if (!m_partition_refusal) {
    u8 head[sizeof kImageSignature];
    void* dest = head;
    // The product can exceed 32 bits: block 8191 with 128 pages of 4224 bytes starts at
    // 4428644352. Such an offset can't be passed to ImageBufGet and counts as not read.
    const u64 at = static_cast<u64>(m_dev_blocks - 1) * m_pages_per_blk * m_page_sz_bytes;
    const bool read = at <= 0xFFFFFFFFu &&
                      m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dest, sizeof head) == sizeof head && dest;
    // The comparison uses dest rather than head, since the call receives the pointer's address and
    // may change it.
    if (!read || std::memcmp(dest, kImageSignature, sizeof kImageSignature) != 0) {
      ReportUnsigned(0);
      return RefuseAllSockets(kUnsigned);
    }
  }
  return ImxNfcTemplate::BadBlocksReadNotify();
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  const bool table = blk == m_dev_blocks - 1 && page == 0;
  if (table && m_built && pseudo_window::Is(info)) return ServeBuiltPages(mode, data, info, kAllDuts);
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (!table) return r;
  // Cleared before the early exits below, so a failed attempt can't leave old pages to be served
  // as current.
  m_built = false;
  // No image page (outside the window): nothing to build on.
  if (!data[0] || !TablePagesReady()) return r;
  // Kept aside because data[0] is redirected to a socket buffer in the loop below.
  const u8* image = data[0];
  // Each socket gets its own copy of the image page, since the bad blocks entered next differ.
  for (auto& b : m_pBBTPageBuf) std::memcpy(b, image, m_page_sz_bytes);
  // The size test keeps the comparison inside a very small page. On a mismatch the mode stays
  // common and data[0] still points to the image page.
  if (m_page_sz_bytes < sizeof kImageSignature || std::memcmp(image, kImageSignature, sizeof kImageSignature) != 0) {
    ReportUnsigned(page);
    return r;
  }
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < 4; ++s) {
    BuildTablePage(s, two_bit_table::kMain, true);
    data[s] = m_pBBTPageBuf[s];
  }
  m_built = true;
  return r;
}
