/*
 * Builds a bad block table page per socket for the i.MX25 controller and maps the four top logical
 * blocks that make up the table area. MapTablePartition enters those blocks in m_dwBlockMap.
 * PageDataGet answers for the two highest blocks: page 0 is filled by BuildTable from the socket's
 * list of bad blocks, and the remaining pages are handed out erased. Both work in m_pBBTPageBuf,
 * so each new table request overwrites the pages of the one before. A pseudo window request for
 * page 0 goes to ServeBuiltPages instead and builds nothing.
 */
#include "bbm/controller/BBMgr_GMPF_NFC_IMX25_BBT.h"

#include <cstdio>
#include <cstring>

#include "DevTables.h"
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/NfcTableHeader.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC IMX25 BBT", 0xFC, "..\\BBMgr_GMPF_NFC_IMX25_BBT",
                    &BBMgr_GMPF_NFC_IMX25_BBT::Construct)

namespace {
const two_bit_table::ReadLayout kReader = {.sig_pos = 512,
                                           .positions = two_bit_table::kShift16From512,
                                           .own_block = two_bit_table::kOwnSelectRead,
                                           .prefix = "GMPF_NFC_BBT_ECC- ",
                                           .found_level = 0,
                                           .console = true};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_NFC_IMX25_BBT", .file = kSchemeFile, .reader = &kReader};
}  // namespace

BBMgr_GMPF_NFC_IMX25_BBT::~BBMgr_GMPF_NFC_IMX25_BBT() { ose::dbgprintf("BBMgr_GMPF_NFC_IMX25_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_NFC_IMX25_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_NFC_IMX25_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_NFC_IMX25_BBT::Var() const { return kVariant; }

// The base class decides whether the partition is short; only its text is replaced here, and
// nullptr still means there are enough blocks.
const char* BBMgr_GMPF_NFC_IMX25_BBT::ShortOfBlocks(int s, u32 n) const {
  return PartitionTemplate::ShortOfBlocks(s, n) ? "Not enough blocks in part %d on DUT%d  " : nullptr;
}

// Fills one code per position of the bad block marker, then sets the positions to be checked. On a
// 16-bit bus the byte offset is halved to a word index, so a setting of 10 marks word 5.
void BBMgr_GMPF_NFC_IMX25_BBT::BuildMarkTable() {
  u16* t = static_cast<u16*>(m_flashapi_p->MemAlloc(kMarkCodes * 2));
  if (!t) return;
  m_pSpecialBBmark = t;
  for (u32 k = 0; k < kMarkCodes; ++k) t[k] = SPECIAL_BBMARK_SKIP;
  t[kMarkCodes - 1] = SPECIAL_BBMARK_END;
  const u32 p0 = m_dev_word_size == 1 && m_page_size == 512 ? 5 : 0;
  u32 p = p0;
  // The default is put back when the setting can't be read, whatever the call left in p.
  if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &p)) p = p0;
  u32 at = 0;
  u16 code = SPECIAL_BBMARK_SKIP;
  if (m_dev_word_size == 1) {
    at = p;
    code = SPECIAL_BBMARK_LOW_GOOD;
  } else if (m_dev_word_size == 2) {
    at = p / 2;
    code = SPECIAL_BBMARK_WORD_GOOD;
  } else {
    Raise(bbm_err::kParameter, __LINE__, "device data width specified niether 16 nor 8!?");
    return;
  }
  // The default position is marked as well as the configured one: with 512-byte pages on an 8-bit
  // bus and a setting of 0, codes 5 and 0 are both set. This comes before the range test, so a
  // refused setting still leaves the default mark in the table.
  t[m_dev_word_size == 1 ? p0 : p0 / 2] = code;
  // Code 63 is the end of the table: a position there or past it is refused.
  if (at >= kMarkCodes - 1) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", "Bad Block Marker Offset");
    Raise(bbm_err::kParameter, __LINE__, msg);
    return;
  }
  t[at] = code;
}

void BBMgr_GMPF_NFC_IMX25_BBT::FailTableArea(int s, u32 n) {
  const u32 bad = m_BadBlksInPartition[s][n];
  std::snprintf(m_szMsg, sizeof m_szMsg, "Too many bad (%d) blocks in part %d on DUT%d", bad, n,
                SocketNumChange(s + 1));
  Log();
  // The mask names this socket alone: s = 2 gives 4, and the others go on.
  FailSockets(static_cast<u8>(1u << s), nullptr, bad, kTableAreaFail);
}

// The four top logical blocks onto the four highest unlisted blocks, in order,
// none further than four blocks below its logical block, none below Start.
void BBMgr_GMPF_NFC_IMX25_BBT::MapTablePartition(int s, u32 n) {
  u32* map = m_dwBlockMap[s];
  const s64 S = m_dwDevicePartitionStartBlock[n];
  // Signed 64-bit on purpose: with a Start of 0 both counters may step down to -1 and end the
  // loops, where a u32 would wrap to a huge block number.
  s64 L = static_cast<s64>(m_dev_blocks) - 1, c = L;
  u32 mapped = 0;
  bool failed = false;
  while (L >= S && mapped < kTableBlocks) {
    while (c >= S && IsListedBad(s, static_cast<u32>(c))) --c;
    if (c < S) {
      // Below Start the blocks belong to the previous partition.
      map[L] = kNoBlock;
      break;
    }
    // With 1024 blocks of which 1023 and 1021 are bad, the map becomes 1023 to 1022, 1022 to 1020,
    // 1021 to 1019 and 1020 to 1018.
    map[L] = static_cast<u32>(c);
    if (c != L) ose::dbgprintf("Mapped socket: %d  BB/PP-table %d blocks to: %d  \n", 4 - s, static_cast<u32>(L),
                               static_cast<u32>(c));
    // A shift of four blocks passes and one of five fails the socket. The loop still runs on so
    // that the lower logical blocks get their entries, and the flag keeps the socket from being
    // failed twice.
    if (L - c > static_cast<s64>(kMaxDisplacement) && !failed) {
      FailTableArea(s, n);
      failed = true;
    }
    --L;
    --c;
    ++mapped;
  }
  // Reached with fewer than four when the good blocks run out or the partition itself is shorter
  // than the table area.
  if (mapped < kTableBlocks && !failed) FailTableArea(s, n);
}

int BBMgr_GMPF_NFC_IMX25_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                          ImagePageInfo& info) {
  // Adding 2 on the left avoids the wrap that m_dev_blocks - 2 would give on a tiny device. Four
  // blocks are mapped, but only the upper two carry a table.
  const bool table_block = blk + 2 >= m_dev_blocks && blk < m_dev_blocks;
  if (table_block && page == 0 && pseudo_window::Is(info)) return ServeBuiltPages(mode, data, info, kAllDuts);
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (!table_block) return r;
  for (auto& b : m_pBBTPageBuf)
    if (!b) {
      FailActive();
      return r;
    }
  if (page != 0) {
    // The table blocks hold nothing but their table page.
    for (int s = 0; s < 4; ++s) {
      // All four buffers are filled alike, so the mode can stay DATA_MODE_COMMON.
      std::memset(m_pBBTPageBuf[s], 0xFF, m_page_sz_bytes);
      data[s] = m_pBBTPageBuf[s];
    }
    return r;
  }
  ose::dbgprintf("PageDataGet Blk:%d P:%d S:%d \n", blk, page, m_page_sz_bytes);
  mode = DATA_MODE_PER_DUT;
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < 4; ++s) {
    // BuildTable only clears bits in the map, so without this fill the bad blocks of an earlier
    // call would stay in the page. Inactive sockets get the erased page.
    std::memset(m_pBBTPageBuf[s], 0xFF, m_page_sz_bytes);
    if (active & (1u << s)) BuildTable(s, blk);
    data[s] = m_pBBTPageBuf[s];
  }
  if (m_page_sz_bytes > 513)
    ose::dbgprintf("Added BB-TABLE in image.bin %d %d %x %x \n", blk, page, data[0][512], data[0][513]);
  return r;
}

// The order matters: header, encoder check, bit map, byte exchange, parity. A page shorter than
// one sector is left erased.
void BBMgr_GMPF_NFC_IMX25_BBT::BuildTable(int s, u32 blk) {
  using nfc_table::kParityAt;
  using nfc_table::kParityBytes;
  using nfc_table::kSectorBytes;
  u8* p = m_pBBTPageBuf[s];
  if (m_page_sz_bytes < kSectorBytes) return;
  const int kind = blk == m_dev_blocks - 1 ? two_bit_table::kMain : two_bit_table::kMirror;
  nfc_table::PutHeader(p, kind);
  u8 c[kParityBytes];
  // Encoded before any bad block is entered, so the result depends on the kind of table alone and
  // can be checked. The same array is reused for the real parity further down.
  nfc_table::HeaderParity(&ComputeNFC_ECC_IMX25, kind, c);
  ose::dbgprintf("ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X\n", blk, c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                 c[7], c[8]);
  nfc_table::ReportWrongParity(*this, kSchemeFile, __LINE__, kind, c, "BB-TABLE ECC Calculation Error! %X %X %X", true);
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    if (b >= m_dev_blocks) continue;
    const u32 at = two_bit_table::PagePosition(two_bit_table::kShift16From512, two_bit_table::ByteOf(b));
    if (at >= m_page_sz_bytes) continue;
    // Four blocks share a byte with two bits each, so the mask is ANDed in to keep the entries
    // already made for neighbouring blocks.
    p[at] &= two_bit_table::BadMask(b);
    ose::dbgprintf("skt: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x \n", 4 - s, m_dev_blocks - blk, b, at, p[at],
                   b % 4);
  }
  // The exchange comes before the encoding: the parity covers the bytes as they go to the device
  // and is itself stored unexchanged.
  if (m_dev_word_size == 2) SwapEndianBuff(p, m_page_sz_bytes);
  ComputeNFC_ECC_IMX25(p, c, 0);
  std::memcpy(p + kParityAt, c, kParityBytes);
  // At four blocks a byte, 2048 blocks fill 512 map bytes and need no second code, while 4096
  // blocks take 1024 bytes and run into sector 1. The page must also hold both sectors whole.
  if (m_dev_blocks / 4 > 512 && 2 * kSectorBytes <= m_page_sz_bytes) {
    ComputeNFC_ECC_IMX25(p, c, static_cast<int>(kSectorBytes));
    std::memcpy(p + kSectorBytes + kParityAt, c, kParityBytes);
  }
}

// The index is ignored: each call gives the last logical block, with its translation left in phys.
u32 BBMgr_GMPF_NFC_IMX25_BBT::GetPreProgBlock(u32, u32* phys) {
  BlockNumTranslate(m_dev_blocks - 1, phys);
  ose::dbgprintf("PreProgram (BB-table) Block # %d  \n", m_dev_blocks - 1);
  return m_dev_blocks - 1;
}
