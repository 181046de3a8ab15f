#include "bbm/skip/BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/ECC_Skip_MX51_14BYTE.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip_MX51";
const u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
const u8 kTableSignature[4] = {'B', 'B', 'D', 'T'};
const u8 kField40[4] = {0x02, 0x00, 0x00, 0xCB};
// Coded units of a page: 524 data bytes and their 14-byte code.
constexpr u32 kUnit = kMx51UnitData + kMx51UnitCode;
constexpr u32 kTableCountAt = 4;
constexpr u32 kTableListAt = 8;
}  // namespace

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() {
  ose::dbgprintf("BBMgr_Skip_MX51: dtor\n");
  for (u8*& p : m_page_buf) {
    if (p) m_flashapi_p->MemFree(p);
    p = nullptr;
  }
  if (m_mark_list) m_flashapi_p->MemFree(m_mark_list);
  m_mark_list = nullptr;
}

BadBlockMgr* BBMgr_Skip_MX51::Construct(BB_SCHEME_PARAMS* params) {
  BBMgr_Skip_MX51* s = static_cast<BBMgr_Skip_MX51*>(PlaceScheme<BBMgr_Skip_MX51>(params));
  if (!s) return nullptr;
  ose::dbgprintf("page pattern: %d + %d\n", static_cast<int>(s->m_mainarea_sz_bytes),
                 static_cast<int>(s->m_spare_sz_bytes));
  u32 offset = 0;
  if (s->m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset) && (offset == 0 || offset == 2 || offset == 3)) {
    static const u32 kOffsets[4] = {0, 0, 96, 183};
    if (s->m_mainarea_sz_bytes == 4096)
      s->m_bad_blk_mark_offset = kOffsets[offset];
    else
      LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Invalid setting for \"BB Marker Offset\"");
  }
  return s;
}

void BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal.Clear();
  m_has_table = false;
  m_layout.area_bytes = kBootPages * m_page_sz_bytes;
  if (m_mainarea_sz_bytes != 4096 || m_spare_sz_bytes != 224) {
    ose::dbgprintf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size. \n");
    LM_Phapi::ExcErrorMsg(40, __LINE__, kFile, nullptr);
    // Nothing of the layout fits another page size.
    m_refusal.Set("BBM Skip_MX51 only support device with 4096 + 224 bytes page size. ");
  }
  // The reserve below the boot structure is left out; the structure's first
  // block keeps the user's selection, the other three are always programmed.
  for (u32 i = ReserveStart(); i < TopStart(); ++i)
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, i, false);
  for (u32 i = TopStart() + 1; i < m_dev_blocks; ++i)
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, i, true);
  m_flashapi_p->SectorSelectUpdate();
  if (!m_refusal.IsSet() && LoadBootStructure()) {
    const u8* s = m_ws.Area(0);
    for (u32 k = 0; k < 4; ++k) {
      if (s[k] == kSignature[k]) continue;
      m_flashapi_p->EvtLogWrite("Wrong QDS Signature in data file");
      ose::dbgprintf("Wrong QDS Signature.\n");
      LM_Phapi::ExcErrorMsg(40, __LINE__, kFile, nullptr);
    }
    ReadEntries();
    FindTableBlock();
  }
  if (!m_mark_list) {
    m_mark_list = mark_list::AllocList(m_flashapi_p, kMarkEntries);
    if (!m_mark_list) {
      LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "No Enough Memory!");
      m_refusal.Set("No Enough Memory!");
    } else {
      u32 valid = 0, offset = 0;
      if (!m_flashapi_p->SFValueGet("Special BB Mark Valid", &valid)) valid = 0;
      if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset)) offset = 0;
      if (m_dev_word_size == 1 || m_dev_word_size == 2)
        mark_list::FillModelList(m_mark_list, kMarkEntries, m_dev_word_size, m_page_size, {valid, offset, 0}, kFile);
      else
        LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "device data width specified neither 16 nor 8!?");
    }
  }
  for (u8*& p : m_page_buf) {
    if (p) continue;
    p = static_cast<u8*>(m_flashapi_p->MemAlloc(m_page_sz_bytes));
    if (p) continue;
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "No Enough memory allocated\n");
    m_refusal.Set("No Enough memory allocated");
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
  const int result = ImxBootSkip::BadBlocksReadNotify();
  if (result || m_refusal.IsSet()) return result;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u32 listed = skip_common::ListCount(*this, i);
    if (listed > kTableEntries && !scheme_fail::ListTooLong(m_flashapi_p, i, listed)) return 1;
  }
  return 0;
}

void BBMgr_Skip_MX51::PatchCodes(int, u8* copy) {
  std::memcpy(copy + 40, kField40, 4);
  bo::PutLE32(copy + 56, 1);
  bo::PutLE32(copy + 60, 1);
  for (u32 u = 0; u < 2; ++u) ECC_Skip_MX51_14BYTE(copy + kUnit * u, copy + kUnit * u + kMx51UnitData);
}

bool BBMgr_Skip_MX51::FillTablePage(int dut, u8* page) {
  const u32 listed = skip_common::ListCount(*this, dut);
  if (listed == 0) return true;
  for (u32 k = 0; k < 4; ++k) {
    if (page[k] == kTableSignature[k]) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "BBT Signature is not correct in SKT%d", 4 - dut);
    if (!scheme_fail::Socket(m_flashapi_p, dut, msg)) return false;
  }
  const u32 n = listed < kTableEntries ? listed : kTableEntries;
  bo::PutLE32(page + kTableCountAt, listed);
  for (u32 i = 0; i < n; ++i) bo::PutLE32(page + kTableListAt + 4 * i, m_bad_blk_table[dut][i].bad_blk);
  ECC_Skip_MX51_14BYTE(page, page + kMx51UnitData);
  return true;
}

int BBMgr_Skip_MX51::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk >= TopStart() && page < kBootPages) {
    mode = DATA_MODE_PER_DUT;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_ws.Ready() ? Copy(i) + page * m_page_sz_bytes : nullptr;
    return result;
  }
  if (!m_has_table || blk != m_table_blk || page != 0) return result;
  mode = DATA_MODE_PER_DUT;
  // The streaming path's second look only learns the mode: the pages built by
  // the first call stay as they are.
  if (info.data_source == AlgorithmTypes::DATA_SOURCE_PSEUDO) return result;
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

BBM_REGISTER_SCHEME("Skip_MX51", 0xB1, "..\\BBMgr_Skip_MX51", &BBMgr_Skip_MX51::Construct)
