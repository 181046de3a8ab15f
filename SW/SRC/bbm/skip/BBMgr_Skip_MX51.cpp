#include "bbm/skip/BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/ErasedPage.h"
#include "bbm/skip/SkipBchCodes.h"
#include "bbm/skip/ListRoom.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip_MX51", 0xB1, "..\\BBMgr_Skip_MX51", &BBMgr_Skip_MX51::Construct)

namespace {
const u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
const u8 kTableSignature[4] = {'B', 'B', 'D', 'T'};
const u8 kField40[4] = {0x02, 0x00, 0x00, 0xCB};
// Coded units of a page: 524 data bytes and their 14-byte code.
constexpr u32 kUnit = kMx51UnitData + kMx51UnitCode;
constexpr u32 kTableCountAt = 4;
constexpr u32 kTableListAt = 8;

using namespace mark_list;
// Word 0, word 5 on small pages and the user's position while it is valid.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {5, SPECIAL_BBMARK_LOW_GOOD, kSmallPage},
                             {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways},
                             {5, SPECIAL_BBMARK_WORD_GOOD, kSmallPage},
                             {kUserEntry, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kMarks = {.length = kFixedLength,
                           .entries = BBMgr_Skip_MX51::kMarkEntries,
                           .byte_bus = {.marks = kByteMarks, .n = 3},
                           .word_bus = {.marks = kWordMarks, .n = 3},
                           .user = kValidOffsetMasks};
}  // namespace

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() { ose::dbgprintf("BBMgr_Skip_MX51: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MX51::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MX51>(params); }

void BBMgr_Skip_MX51::AfterPlacement() {
  ImxBootSkip::AfterPlacement();
  ose::dbgprintf("page pattern: %d + %d\n", static_cast<int>(m_mainarea_sz_bytes), static_cast<int>(m_spare_sz_bytes));
  u32 offset = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset) || (offset != 0 && offset != 2 && offset != 3))
    return;
  static const u32 kOffsets[4] = {0, 0, 96, 183};
  if (m_mainarea_sz_bytes == 4096)
    m_bad_blk_mark_offset = kOffsets[offset];
  else
    SchemeRaise(bbm_err::kParameter, __LINE__, "Invalid setting for \"BB Marker Offset\"");
}

const char* BBMgr_Skip_MX51::OwnFile() const { return kSchemeFile; }

void BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  m_has_table = false;
  m_layout.area_bytes = kBootPages * m_page_sz_bytes;
  if (m_mainarea_sz_bytes != 4096 || m_spare_sz_bytes != 224) {
    ose::dbgprintf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size. \n");
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    // Nothing of the layout fits another page size.
    Refuse("BBM Skip_MX51 only support device with 4096 + 224 bytes page size. ");
  }
  // The reserve below the boot structure is left out but for its first block;
  // that one and the structure's first block keep the user's selection, the
  // structure's other three are always programmed.
  for (u32 i = ReserveStart() + 1; i < TopStart(); ++i)
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, i, false);
  for (u32 i = TopStart() + 1; i < m_dev_blocks; ++i)
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, i, true);
  m_flashapi_p->SectorSelectUpdate();
  if (!m_refusal && LoadBootStructure()) {
    const u8* s = m_ws.Area(0);
    for (u32 k = 0; k < 4; ++k) {
      if (s[k] == kSignature[k]) continue;
      m_flashapi_p->EvtLogWrite("Wrong QDS Signature in data file");
      ose::dbgprintf("Wrong QDS Signature.\n");
      SchemeRaise(bbm_err::kNoBlock, __LINE__);
    }
    ReadEntries();
    FindTableBlock();
  }
  if (!m_mark_list) {
    // This scheme words the width error itself.
    if (m_dev_word_size == 1 || m_dev_word_size == 2)
      m_mark_list = BuildMarkList(*this, kMarks, kSchemeFile);
    else
      SchemeRaise(bbm_err::kParameter, __LINE__, "device data width specified neither 16 nor 8!?");
  }
  for (HostMem<u8>& p : m_page_buf) {
    if (p || p.Alloc(m_flashapi_p, m_page_sz_bytes)) continue;
    SchemeRaise(bbm_err::kParameter, __LINE__, "No Enough memory allocated\n");
    Refuse("No Enough memory allocated");
  }
}

void BBMgr_Skip_MX51::FindTableBlock() {
  // The last entry whose successor has block 0 while its own is nonzero.
  for (u32 j = 1; j < 16; ++j) {
    if (m_entry_blk[j] != 0 || m_entry_blk[j - 1] == 0) continue;
    m_table_blk = m_entry_blk[j - 1];
    m_has_table = true;
  }
}

int BBMgr_Skip_MX51::BadBlocksReadNotify() {
  for (bool& c : m_reserve_clash) c = false;
  const int result = ImxBootSkip::BadBlocksReadNotify();
  if (result || m_refusal) return result;
  // With the most bad blocks below it, the reserve's first block walks onto
  // the boot structure's lowest block.
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u32* map = m_block_map[i];
    if (!map || ReserveStart() >= TopStart()) continue;
    for (u32 b = TopStart(); b < m_dev_blocks; ++b) m_reserve_clash[i] |= map[b] == map[ReserveStart()];
  }
  bool none_left = false;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) list_room::Fits(*this, i, kTableEntries, none_left);
  return none_left ? 1 : 0;
}

void BBMgr_Skip_MX51::PatchCodes(int, u8* copy) {
  std::memcpy(copy + 40, kField40, 4);
  bo::PutLE32(copy + 56, 1);
  bo::PutLE32(copy + 60, 1);
  for (u32 u = 0; u < 2; ++u) ECC_Skip_MX51_14BYTE(copy + kUnit * u, copy + kUnit * u + kMx51UnitData);
}

bool BBMgr_Skip_MX51::FillTablePage(int dut, u8* page) {
  const u32 listed = ListedCount(dut);
  if (listed == 0) return true;
  for (u32 k = 0; k < 4; ++k) {
    if (page[k] == kTableSignature[k]) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "BBT Signature is not correct in SKT%d",
                  static_cast<int>(SocketNumChange(static_cast<u32>(dut) + 1)));
    if (FailSocket(dut, msg)) return false;
  }
  const u32 n = listed < kTableEntries ? listed : kTableEntries;
  bo::PutLE32(page + kTableCountAt, listed);
  for (u32 i = 0; i < n; ++i) bo::PutLE32(page + kTableListAt + 4 * i, ListedBlock(dut, i));
  ECC_Skip_MX51_14BYTE(page, page + kMx51UnitData);
  return true;
}

int BBMgr_Skip_MX51::BlockNumTranslate(u32 blk, u32* phys) {
  const int r = ImxBootSkip::BlockNumTranslate(blk, phys);
  if (blk == ReserveStart())
    for (int i = 0; i < MAX_SOCKET_NUM; ++i)
      if (m_reserve_clash[i]) phys[i] = kNoBlock;
  return r;
}

bool BBMgr_Skip_MX51::AnyReserveClash() const {
  for (bool c : m_reserve_clash)
    if (c) return true;
  return false;
}

void BBMgr_Skip_MX51::DropReservePage(u32 blk, DATA_MODE_E& mode, unsigned char* data[4]) {
  if (mode == DATA_MODE_COMMON)
    for (int i = 1; i < MAX_SOCKET_NUM; ++i) data[i] = data[0];
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!m_reserve_clash[i] || !data[i]) continue;
    const bool blank = erased_page::Is(data[i], m_page_sz_bytes);
    data[i] = nullptr;
    if (blank || !(ActiveDUTMask() & (1u << i))) continue;
    char msg[80];
    std::snprintf(msg, sizeof msg, "Block %d of socket %d has no block below the boot structure",
                  static_cast<int>(blk), static_cast<int>(SocketNumChange(static_cast<u32>(i) + 1)));
    FailSocket(i, msg);
  }
}

int BBMgr_Skip_MX51::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  m_served.Forget();
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk == ReserveStart() && blk < TopStart() && AnyReserveClash()) {
    DropReservePage(blk, mode, data);
    m_served.Keep(blk, page, data);
    return result;
  }
  if (blk >= TopStart() && page < kBootPages) {
    mode = DATA_MODE_PER_DUT;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_ws.Ready() ? Copy(i) + page * m_page_sz_bytes : nullptr;
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
    return result;
  }
  if (!m_has_table || blk != m_table_blk || page != 0) return result;
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, m_page_buf, m_page_sz_bytes);
    return result;
  }
  const u8* src = data[0];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!src || !m_page_buf[i]) continue;
    std::memcpy(m_page_buf[i], src, m_page_sz_bytes);
    data[i] = m_page_buf[i];
    if (!FillTablePage(i, m_page_buf[i])) return result;
  }
  return result;
}
