#include "bbm/partition/BBMgr_MPF_Uboot.h"

#include <cstdio>
#include <cstring>

#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/TwoBitTable.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Multiple Partition Uboot", 0xB8, "..\\BBMgr_MPF_Uboot", &BBMgr_MPF_Uboot::Construct)

using namespace AlgorithmTypes;

namespace {
constexpr u32 kSlice = 16;
constexpr u32 kSliceData = 7;  // slice bytes the code covers
}  // namespace

BBMgr_MPF_Uboot::~BBMgr_MPF_Uboot() { ose::dbgprintf("BBMgr_MPF_Uboot: dtor\n"); }

BadBlockMgr* BBMgr_MPF_Uboot::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MPF_Uboot>(params); }

void BBMgr_MPF_Uboot::AfterPlacement() {
  BBMgr_GenericMPF::AfterPlacement();
  const u32 bytes = m_page_sz_bytes;
  if (m_blank_page.Alloc(m_flashapi_p, bytes)) std::memset(m_blank_page, 0xFF, bytes);
  for (HostMem<u8>& t : m_table_page)
    if (t.Alloc(m_flashapi_p, bytes)) std::memset(t, 0xFF, bytes);
  const u32 n = CheckEntries();
  const bool expect = m_mark_expect.Alloc(m_flashapi_p, n);
  const bool mask = m_mark_mask.Alloc(m_flashapi_p, n);
  const bool map = m_scan_bad_map.Alloc(m_flashapi_p, m_dev_blocks);
  if (!expect || !mask || !map) SchemeRaise(bbm_err::kParameter, __LINE__, "Not Enough Available memory.");
  for (u32 k = 0; k < n; ++k) {
    if (expect) m_mark_expect[k] = 0x00FF;
    if (mask) m_mark_mask[k] = 0x00FF;
  }
  if (mask) {
    for (u32 at : kCheckBytes)
      if (at < n) m_mark_mask[at] = 0;
    // On main areas other than 2048 bytes the factory mark at page byte M is
    // compared too; the three bytes above are all main bytes there.
    if (m_mainarea_sz_bytes != 2048 && m_mainarea_sz_bytes < n) m_mark_mask[m_mainarea_sz_bytes] = 0;
  }
  if (map) std::memset(m_scan_bad_map, 0, m_dev_blocks);
}

void BBMgr_MPF_Uboot::Initialize() {
  BBMgr_GenericMPF::Initialize();
  // A table that fills the whole main area is refused as well (1024 blocks on
  // 256-byte main areas).
  if (m_dev_blocks / 4 >= m_mainarea_sz_bytes)
    Refuse(__LINE__, "Bad block manager does not support creating tables larger than 1 page.");
  // Without its buffers the tables would not be written.
  bool buffers = m_blank_page && m_mark_expect && m_mark_mask && m_scan_bad_map;
  for (const HostMem<u8>& t : m_table_page) buffers = buffers && t;
  if (!buffers) KeepRefusal("Not Enough Available memory.");
  if (m_dev_blocks < kTableArea) return;
  for (u32 b = m_dev_blocks - kTableBlocks; b < m_dev_blocks; ++b) {
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    m_flashapi_p->SectorSelectUpdate();
  }
}

int BBMgr_MPF_Uboot::BlockNumTranslate(u32 blk, u32* phys) {
  if (m_dev_blocks >= kTableBlocks && blk >= m_dev_blocks - kTableBlocks && blk < m_dev_blocks) {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) phys[d] = blk;
    return 0;
  }
  return BBMgr_GenericMPF::BlockNumTranslate(blk, phys);
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, unsigned char** data) {
  mode = DATA_MODE_COMMON;
  data[0] = m_blank_page;
}

void BBMgr_MPF_Uboot::GetBBTable(int kind, DATA_MODE_E& mode, unsigned char** data) {
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = nullptr;
    if (!m_table_page[d]) continue;
    GenerateBBTable(kind, m_table_page[d], m_bad_blk_table[d], static_cast<int>(ListedCount(d)));
    data[d] = m_table_page[d];
  }
}

void BBMgr_MPF_Uboot::GenerateBBTable(int kind, unsigned char* page, BadBlkTable* list, int count) {
  std::memset(page, 0xFF, m_page_sz_bytes);
  u8* spare = page + m_mainarea_sz_bytes;
  if (m_spare_sz_bytes >= 8 && two_bit_table::PutSignature(spare, kind, 1)) spare[7] = 0x00;
  for (int k = 0; list && k < count; ++k) {
    const u32 b = list[k].bad_blk;
    // A table larger than the main area keeps the blocks that fit.
    if (b < m_dev_blocks && two_bit_table::ByteOf(b) < m_mainarea_sz_bytes) two_bit_table::MarkBad(page, b);
  }
}

void BBMgr_MPF_Uboot::PopulateSubPageBuffer(int sector, unsigned char* page, unsigned char* buf519) {
  std::memcpy(buf519, page + 512 * sector, 512);
  std::memcpy(buf519 + 512, page + m_mainarea_sz_bytes + kSlice * sector, kSliceData);
}

void BBMgr_MPF_Uboot::CopyECCToPageBuffer(int sector, unsigned char* page, unsigned char* code16) {
  std::memcpy(page + m_mainarea_sz_bytes + kSlice * sector + kSliceData, code16 + kSliceData, kSlice - kSliceData);
}

void BBMgr_MPF_Uboot::InsertECCInPage(unsigned char* page) {
  u8 buf519[519];
  u8 code16[kSlice];
  for (u32 i = 0; i < Sectors(); ++i) {
    PopulateSubPageBuffer(static_cast<int>(i), page, buf519);
    std::memset(code16, 0xFF, sizeof code16);
    calc_ecc(buf519, code16);
    CopyECCToPageBuffer(static_cast<int>(i), page, code16);
  }
  RearrangePageBuffer(page);
}

void BBMgr_MPF_Uboot::RearrangePageBuffer(unsigned char* page) {
  // S units of 528 bytes (sector i, then its slice); the spare bytes after the
  // S slices stay where they are. On 2048-byte main areas this is the
  // controller's four-unit layout.
  const u32 s = Sectors();
  const u32 main = 512 * s;
  const u32 slices = kSlice * s;
  u8 saved[kSlice * 16];
  if (slices > sizeof saved) return;
  std::memcpy(saved, page + main, slices);
  u32 m = main, sp = slices;
  for (u32 k = two_bit_table::kSectorBytes * s; k-- > 0;) {
    if (k % two_bit_table::kSectorBytes < two_bit_table::kSectorData)
      page[k] = page[--m];
    else
      page[k] = saved[--sp];
  }
}

int BBMgr_MPF_Uboot::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (m_dev_blocks < kTableBlocks || blk < m_dev_blocks - kTableBlocks)
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (page != 0) {
    GetBlankPage(mode, data);
    for (int d = 1; d < MAX_SOCKET_NUM; ++d) data[d] = data[0];
    return 0;
  }
  if (pseudo_window::Is(info)) {
    // The table pages built on the first call stay; one of them fills the window.
    mode = DATA_MODE_PER_DUT;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_table_page[d];
    pseudo_window::Fill(info, m_table_page, m_page_sz_bytes);
    return 0;
  }
  GetBBTable(static_cast<int>(m_dev_blocks - blk), mode, data);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    // Without room for the units the page would not be the layout its reader expects.
    if (!InterleaveFits()) data[d] = nullptr;
    if (data[d]) InsertECCInPage(data[d]);
  }
  return 0;
}

void BBMgr_MPF_Uboot::FailTableArea(int dut, u32 blk) {
  char line[96];
  std::snprintf(line, sizeof line, "Device failed due to bad block in table area: skt:%d blkNum:%d", dut,
                static_cast<int>(blk));
  FailSockets(static_cast<u8>(1u << dut), line, 0, 0, static_cast<DEV_OP_E>(ALG_PROTECT_FAIL));
}

int BBMgr_MPF_Uboot::BadBlocksReadNotify() {
  const int result = BBMgr_GenericMPF::BadBlocksReadNotify();
  if (m_dev_blocks < kTableArea) return result;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    bool failed = false;
    for (u32 k = 0; k < ListedCount(d) && !failed; ++k) {
      const u32 b = ListedBlock(d, k);
      if (b < m_dev_blocks - kTableArea) continue;
      FailTableArea(d, b);
      failed = true;
    }
    if (failed || !m_dwBlockMap[d]) continue;
    // A table block that also receives a partition's image block on this
    // socket would be programmed twice: fail the socket as for a bad table block.
    for (u32 n = 0; n < MaxPartitions() && !failed; ++n) {
      if (!IsPartitionUsed(n)) continue;
      const u64 end = static_cast<u64>(m_dwDevicePartitionStartBlock[n]) + m_dwPartitionLength[n];
      for (u64 l = m_dwDevicePartitionStartBlock[n]; l < end && l < m_dev_blocks - kTableBlocks; ++l) {
        const u32 ph = m_dwBlockMap[d][l];
        if (ph < m_dev_blocks - kTableBlocks || ph >= m_dev_blocks) continue;
        FailTableArea(d, ph);
        failed = true;
        break;
      }
    }
  }
  return result;
}

int BBMgr_MPF_Uboot::BB_InitialHandleBBMark() {
  if (m_scan_bad_map) std::memset(m_scan_bad_map, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkQueryPage(int index, int, int& page, u16* expect, u16* mask) {
  page = index;
  if (!m_mark_expect || !m_mark_mask) return 0;
  std::memcpy(expect, m_mark_expect, CheckEntries() * sizeof(u16));
  std::memcpy(mask, m_mark_mask, CheckEntries() * sizeof(u16));
  return 1;
}

u32 BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int, int blk, u16* result) {
  (void)ActiveDUTMask();
  const u32 n = CheckEntries();
  if (!m_scan_bad_map || blk < 0 || static_cast<u32>(blk) >= m_dev_blocks) return 0;
  u32 v = 0xFFFF;
  for (u32 at : kCheckBytes) v &= at < n ? result[at] : 0u;
  if (m_mainarea_sz_bytes != 2048 && m_mainarea_sz_bytes < n) v |= result[m_mainarea_sz_bytes];
  if (v) m_scan_bad_map[blk] = static_cast<u8>(v);
  return 0;
}

bool BBMgr_MPF_Uboot::BB_GetBadBlockInfo(unsigned char* bad_map) {
  if (!m_scan_bad_map) return false;
  std::memcpy(bad_map, m_scan_bad_map, m_dev_blocks);
  return true;
}
