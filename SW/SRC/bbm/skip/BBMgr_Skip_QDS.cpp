#include "bbm/skip/BBMgr_Skip_QDS.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/BootStructFields.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/TopDownPlacement.h"
#include "bbm/skip/make_ecc_256word.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip with QDS", 0x54, "..\\BBMgr_Skip_QDS", &BBMgr_Skip_QDS::Construct)

namespace {
const char kAllocFailed[] = "Allocation of QDS Failed.";
// The parameter page: four units of 512 data and 16 spare bytes.
constexpr u32 kUnit = 528;
constexpr u32 kUnits = 4;
constexpr u32 kCodeAt = 518;
constexpr u32 kEntryShift = 16;

using namespace mark_list;
// Spare bytes 0 and 53 on a byte bus; no list for any other width.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {53, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkLayout kMarks = {.length = kFixedLength,
                           .entries = BBMgr_Skip_QDS::kMarkEntries,
                           .byte_bus = {.marks = kByteMarks, .n = 2, .end_entry = 54},
                           .word_bus = {.supported = false},
                           .other_width = kDropList};
}  // namespace

BBMgr_Skip_QDS::~BBMgr_Skip_QDS() { ose::dbgprintf("BBMgr_Skip_QDS: dtor\n"); }

BadBlockMgr* BBMgr_Skip_QDS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_QDS>(params); }

const char* BBMgr_Skip_QDS::File() const { return kSchemeFile; }

void BBMgr_Skip_QDS::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  // On a bus wider than a byte no list stays: one without its end code tells the scan nothing.
  if (!m_mark_list) m_mark_list = BuildMarkList(*this, kMarks, kSchemeFile);
  for (HostMem<u8>& p : m_page_buf) {
    if (p || p.Alloc(m_flashapi_p, m_page_sz_bytes)) continue;
    SchemeRaise(bbm_err::kParameter, __LINE__, kAllocFailed);
    m_refusal = kAllocFailed;
  }
}

int BBMgr_Skip_QDS::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  if (blk < TopStart()) return SkipTranslate(blk, phys, start, kAllDuts, kSchemeFile, __LINE__);
  const u32 n = NumBlocksProgGet();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = blk < n ? top_down::Place(*this, i, m_dev_blocks - (n - blk)) : kNoBlock;
  return 0;
}

int BBMgr_Skip_QDS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  return BadBlockMgr::BadBlocksReadNotify();
}

int BBMgr_Skip_QDS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk < TopStart() || page != 0) return result;
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, m_page_buf, m_page_sz_bytes);
    return result;
  }
  const u8* src = data[0];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    data[i] = nullptr;
    if (!src || !m_page_buf[i]) continue;
    std::memcpy(m_page_buf[i], src, m_page_sz_bytes);
    PatchParameterPage(i, m_page_buf[i]);
    data[i] = m_page_buf[i];
  }
  return result;
}

int BBMgr_Skip_QDS::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}

void BBMgr_Skip_QDS::PatchParameterPage(int dut, u8* page) const {
  if (m_page_sz_bytes < kUnit * kUnits) return;
  const u32 cnt = ListedCount(dut);
  // The block at 52 and pointers P0 .. P(c-1) move up past each bad block at or below them.
  u32 b52 = bo::GetLE32(page + boot_struct::kBlockField);
  u32 p[boot_struct::kEntries];
  for (u32 j = 0; j < boot_struct::kEntries; ++j) p[j] = boot_struct::EntryBlock(page, j, kEntryShift);
  u32 c = 14;
  for (u32 j = 1; j <= 14; ++j)
    if (p[j] <= p[j - 1]) {
      c = j;
      break;
    }
  for (u32 k = 0; k < cnt; ++k) {
    const u32 b = ListedBlock(dut, k);
    if (b <= b52) ++b52;
    for (u32 j = 0; j < c; ++j)
      if (p[j] >= b) ++p[j];
  }
  // P15 moves down past each bad block at or above it.
  p[15] = top_down::Place(*this, dut, p[15]);
  boot_struct::PatchHeader(page, b52, cnt);
  for (u32 j = 0; j < c; ++j) boot_struct::SetEntryBlock(page, j, kEntryShift, p[j]);
  boot_struct::SetEntryBlock(page, 15, kEntryShift, p[15]);
  for (u32 u = 0; u < kUnits; ++u) make_ecc_256word_store(page + kUnit * u, page + kUnit * u + kCodeAt);
}
