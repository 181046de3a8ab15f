/*
 * Builds, places and reads back the table page for controllers that keep two Hamming codes behind
 * the signature. Initialize sets the layout that BB_TableAnalyzeResult later hands to the reader,
 * so it has to run first. The debug level lives in a variable reached through AlgDebug and is
 * copied into the object whenever it is read.
 */
#include "bbm/controller/ImxNfcTemplate.h"

#include <cstdio>
#include <cstring>

#include "bbm/controller/make_ecc_512byte.h"

void ImxNfcTemplate::ReadDebug() {
  m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &AlgDebug());
  m_dwDebugLevel = AlgDebug();
}

void ImxNfcTemplate::ReadSettingsAndBanner() {
  m_dwDebugLevel = AlgDebug();
  // "BBT Enabled" is not read: every used partition is announced from Start
  // and skip-mapped; the member places its table copies itself.
  m_dwBBTEnabled = 1;
  std::snprintf(m_szMsg, sizeof m_szMsg, "%s was built on %s %s", Var().class_name, __DATE__, __TIME__);
  Log();
}

void ImxNfcTemplate::Initialize() {
  PartitionTemplate::Initialize();
  // A count of zero leaves the shared value as it was.
  if (m_dwUsedPartitions) MaxPartitions() = static_cast<s32>(m_dwUsedPartitions);
  // One layout for main copies and, while a DUT has none, mirrors; a table
  // listing its own block gets the last block rewritten, whatever the level.
  m_layout = {SigPos(),
              true,
              1,
              two_bit_table::ReadLayout::kMirrorUntabled,
              two_bit_table::kStraight,
              two_bit_table::kBadUnlessUsable,
              two_bit_table::kOwnSelectLast,
              nullptr,
              2};
}

int ImxNfcTemplate::BadBlocksReadNotify() {
  // Read before the base class runs, so that its messages already follow the new level.
  ReadDebug();
  return PartitionTemplate::BadBlocksReadNotify();
}

u32 ImxNfcTemplate::GetPreProgBlock(u32 n, u32* phys) {
  const u32 copies = GetNumBlocksPreProg();
  // Copies run downward from the last block: with 4096 blocks and 4 copies, n = 1 gives 4094. An n
  // beyond the copies falls back to 4095. The logical number is returned, and phys receives the
  // translation.
  const u32 blk = m_dev_blocks - 1 - (n < copies ? n : 0);
  BlockNumTranslate(blk, phys);
  std::snprintf(m_szMsg, sizeof m_szMsg, "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", blk);
  Log();
  return blk;
}

int ImxNfcTemplate::BB_TableAnalyzeResult(int i, u16** words) {
  if (i == 0) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", i, m_page_size);
    Log();
  }
  ReadDebug();
  if (i < 0 || i > 3) return 0;
  u8* const bufs[4] = {m_pBBTPageBuf[0], m_pBBTPageBuf[1], m_pBBTPageBuf[2], m_pBBTPageBuf[3]};
  // Here the index runs upward through the last four blocks, so i = 3 is the block that
  // GetPreProgBlock gives for n = 0.
  m_bbt.AnalyzePage(*this, m_layout, i, m_dev_blocks - 4 + static_cast<u32>(i), words, bufs, m_dwDebugLevel);
  return 1;
}

bool ImxNfcTemplate::TablePagesReady() {
  for (auto& b : m_pBBTPageBuf)
    if (!b) {
      // One missing buffer fails all active sockets, not just its own.
      FailActive();
      return false;
    }
  return true;
}

void ImxNfcTemplate::BuildTablePage(int s, int kind, bool keep_tail) {
  u8* p = m_pBBTPageBuf[s];
  const u32 L = SigPos();
  if (!keep_tail) std::memset(p, 0xFF, m_page_sz_bytes);
  // The signature, version, filler and codes take 11 bytes from L. With m_page_size 2048, L is 512
  // and the page needs at least 523 bytes.
  if (m_page_sz_bytes < 512 || static_cast<u64>(L) + 11 > m_page_sz_bytes) return;  // no room for the layout
  std::memset(p, 0xFF, L);
  two_bit_table::PutSignature(p + L, kind, 1);
  p[L + 5] = 0xFF;
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    // A pair at or past L would overwrite the signature.
    if (b < m_dev_blocks && two_bit_table::ByteOf(b) < L) two_bit_table::MarkBad(p, b);
  }
  // The swap precedes both codes, so they are computed over the bytes in their final order and are
  // not swapped themselves.
  if (m_dev_word_size == 2) SwapEndianBuff(p, m_page_sz_bytes);
  const u32 code = static_cast<u32>(make_ecc_512byte(p));
  p[L + 6] = static_cast<u8>(code);
  p[L + 7] = static_cast<u8>(code >> 8);
  p[L + 8] = static_cast<u8>(code >> 16);
  const u32 sig = static_cast<u32>(make_ecc_3byte(p + L));
  p[L + 9] = static_cast<u8>(sig);
  p[L + 10] = static_cast<u8>(sig >> 8);
}
