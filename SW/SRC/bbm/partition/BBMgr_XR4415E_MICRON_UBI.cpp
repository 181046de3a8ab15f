/*
 * Builds each socket's boot page and the UBI header pages in memory. For a DUT, BeforeMapping
 * fills the boot record and page from its bad-block list, AfterMapping ties logical block 0 to
 * device block 0, and PageData hands the page out. Both kinds of page get their spare codes from
 * CalculateSpareData, which must run once the main area is complete.
 */
#include "bbm/partition/BBMgr_XR4415E_MICRON_UBI.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/partition/Bch8ReversedChunk.h"
#include "bbm/partition/UbiEcHeader.h"
#include "ose.h"

BBM_REGISTER_SCHEME("PELLOX XR4415E Ubi Style", 0xFD, "..\\BBMgr_XR4410E_MICRON_UBI",
                    &BBMgr_XR4415E_MICRON_UBI::Construct)

const UbiPartitionScheme::Variant BBMgr_XR4415E_MICRON_UBI::kVariant = {.class_name = "BBMgr_XR4415E_MICRON_UBI",
                                                                        .file = kSchemeFile,
                                                                        .boot_block0 = true,
                                                                        .translate_trace = TRACE_BLOCKS_1_TO_29};

// A main area of 2048 bytes has four chunks, with codes at spare bytes 12, 25, 38 and 51; the last
// one ends at byte 63.
const chunk_layout::ChunkLayout BBMgr_XR4415E_MICRON_UBI::kChunks = {.chunk_bytes = bch8rc::kChunkBytes,
                                                                     .parity_offset = bch8rc::kSpareOffset,
                                                                     .parity_stride = bch8rc::kCodeBytes,
                                                                     .parity_bytes = bch8rc::kCodeBytes,
                                                                     .encode = &bch8rc::ChunkCode};

namespace {
// Fixed bytes of the target's boot record; bytes 24..31 point at partitions 1 and 2.
const unsigned char kBootRecordHead[24] = {0x53, 0x34, 0x35, 0x33, 0x1F, 0x0B, 0x0E, 0x0E, 0x0F, 0x0E, 0x00, 0x00,
                                           0x33, 0x00, 0x00, 0x00, 0x05, 0x03, 0x03, 0x01, 0x40, 0x40, 0x01, 0x01};
const unsigned char kBootRecordWord48[4] = {0x00, 0x04, 0x00, 0x00};
constexpr u32 kPagesPerBootUnit = 64;
}  // namespace

BBMgr_XR4415E_MICRON_UBI::~BBMgr_XR4415E_MICRON_UBI() { ose::dbgprintf("BBMgr_PELLOXUBI: dtor\n"); }

BadBlockMgr* BBMgr_XR4415E_MICRON_UBI::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_XR4415E_MICRON_UBI>(params);
}

void BBMgr_XR4415E_MICRON_UBI::Initialize() {
  m_zero_blk = 0;
  chunk_layout::Check(kChunks, *this, kSchemeFile);
  UbiPartitionScheme::Initialize();
  // Pages from an earlier Initialize are kept, so only missing ones are allocated.
  for (HostMem<unsigned char>& page : m_pZeroBlkPage)
    if (!page) AllocPage(page, __LINE__);
}

void BBMgr_XR4415E_MICRON_UBI::CalculateSpareData(unsigned char* page) {
  chunk_layout::FillPage(kChunks, page, m_mainarea_sz_bytes, m_spare_sz_bytes);
}

bool BBMgr_XR4415E_MICRON_UBI::LoadHeaderPage(u32 p, unsigned char* page) {
  unsigned char seq[4];
  // Without the sequence bytes no header is built; page stays as it was and the caller gets false.
  if (!ReadImageSequence(p, seq)) return false;
  // UBI wants its header offsets aligned to the page: one and two main pages.
  ubi::BuildEcHeader(page, ubi::WordOrder::kBigEndian, m_mainarea_sz_bytes, 2 * m_mainarea_sz_bytes, seq);
  CalculateSpareData(page);
  // On 16-bit devices the swap covers the whole raw page, spare codes included. It comes after
  // CalculateSpareData so that the codes are computed over the bytes in their unswapped order.
  if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
  return true;
}

void BBMgr_XR4415E_MICRON_UBI::BuildBootRecord(int dut, unsigned char* rec) const {
  // Bytes 32 to 47 and 52 to 59 are not written below and keep this 0xFF.
  std::memset(rec, 0xFF, kBootRecordBytes);
  std::memcpy(rec, kBootRecordHead, sizeof kBootRecordHead);
  for (u32 r = 1; r <= 2; ++r) {
    // A record the table does not use points at block 0.
    const u32 start = r < m_header.Count() ? m_header.Part(r).PStart : 0;
    // r = 1 fills bytes 24 to 27 and r = 2 bytes 28 to 31. A Start of 10 with two listed bad
    // blocks before it gives (10 + 2) * 64 = 768.
    bo::PutLE32(rec + 24 + 4 * (r - 1), (start + ListedIn(dut, 0, start)) * kPagesPerBootUnit);
  }
  std::memcpy(rec + 48, kBootRecordWord48, sizeof kBootRecordWord48);
}

void BBMgr_XR4415E_MICRON_UBI::BeforeMapping(int dut) {
  unsigned char* page = m_pZeroBlkPage[dut];
  BuildBootRecord(dut, m_ZeroBlkRec[dut]);
  // The record is complete even for a socket without a page buffer; only the page is left out.
  if (!page) return;
  std::memset(page, 0xFF, m_page_sz_bytes);
  std::memcpy(page, m_ZeroBlkRec[dut], kBootRecordBytes);
  // The codes cover the record and the 0xFF fill around it, so any later change to the page's main
  // area needs them computed again.
  CalculateSpareData(page);
}

void BBMgr_XR4415E_MICRON_UBI::AfterMapping(int dut) {
  // Without partitions nothing is programmed, the boot page neither.
  if (m_dwBlockMap[dut] && m_zero_blk < m_img_blocks && m_header.Count() > 0) m_dwBlockMap[dut][m_zero_blk] = 0;
}

void BBMgr_XR4415E_MICRON_UBI::PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  if (blk != m_zero_blk) return UbiPartitionScheme::PageData(blk, page, mode, data);
  // Later pages of block 0 get nothing, even where the image holds data for them.
  if (page != 0) return GiveNothing(mode, data);
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    // The record depends on the DUT's own bad blocks, hence one pointer per socket; a socket
    // without a page buffer gets null.
    data[d] = m_pZeroBlkPage[d];
    ose::dbgprintf("zero block : block_num == %d && page_num == %d on Skt = %d\n", static_cast<int>(blk),
                   static_cast<int>(page), static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))));
  }
}
