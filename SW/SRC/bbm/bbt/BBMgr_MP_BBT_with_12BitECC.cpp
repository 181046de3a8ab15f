#include "bbm/bbt/BBMgr_MP_BBT_with_12BitECC.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/SocketMaps.h"
#include "bbm/bbt/BCH12.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("MP BBT with 12BitECC", 0x12E, "..\\BBMgr_MP_BBT_with_12BitECC",
                    &BBMgr_MP_BBT_with_12BitECC::Construct)

namespace {
constexpr u32 kUnitData = 512;
constexpr u32 kUnitMessage = 518;
constexpr u32 kRecordBytes = 8;
constexpr u32 kSkipRecord = 2;     // partition 3
constexpr u32 kReplaceRecord = 3;  // partition 4
constexpr u32 kMinPartitions = 5;
const u32 kPairs[] = {7, 9, 11, 13};
const char kTotalName[] = "MP BBT Totoal Partition:";
const char kTotalRefused[] = "Parameter out of range: MP BBT Totoal Partition: ";
const char kNoMarkMap[] = "Not Enough Available Memory.";
const char kNoRecords[] = "Not Enough Available Memory. for m_part_p";
}  // namespace

BBMgr_MP_BBT_with_12BitECC::~BBMgr_MP_BBT_with_12BitECC() { ose::dbgprintf("BBMgr_MP_BBT_with_12BitECC: dtor\n"); }

BadBlockMgr* BBMgr_MP_BBT_with_12BitECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_MP_BBT_with_12BitECC>(params);
}

void BBMgr_MP_BBT_with_12BitECC::AfterPlacement() { ose::dbgprintf("BBMgr_MP_BBT_with_12BitECC: Ctor\n"); }

const char* BBMgr_MP_BBT_with_12BitECC::File() const { return kSchemeFile; }

u32 BBMgr_MP_BBT_with_12BitECC::NumBlocksProgGet() { return m_dev_blocks - m_dev_blocks * 5 / 100; }

void BBMgr_MP_BBT_with_12BitECC::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  m_dwReplaceBlocks = m_dev_blocks * 5 / 100;
  m_dwDevBlocks = m_dev_blocks;
  m_bBBTFound = 1;
  if (!m_pBBMarkMap && m_pBBMarkMap.Alloc(m_flashapi_p, m_dev_blocks)) std::memset(m_pBBMarkMap, 0, m_dev_blocks);
  if (!m_pBBMarkMap) {
    bbm_err::Raise(kNoMarkMap, bbm_err::kParameter, __LINE__);
    m_refusal = kNoMarkMap;
  }
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_dwBlockMap[d] && !m_dwBlockMap[d].Alloc(m_flashapi_p, m_dev_blocks)) {
      SchemeRaise(bbm_err::kWorkSpace, __LINE__, "No engoht memory for m_dwBlockMap");
      m_refusal = kNoMarkMap;
    }
    if (!m_bBBTPageBuff[d] && !m_bBBTPageBuff[d].Alloc(m_flashapi_p, m_rawpage_sz_bytes)) {
      SchemeRaise(bbm_err::kWorkSpace, __LINE__, "No engoht memory for m_bBBTPageBuff");
      m_refusal = kNoMarkMap;
    }
    if (!m_BB_RP_Table[d] && !m_BB_RP_Table[d].Alloc(m_flashapi_p, m_dwReplaceBlocks ? m_dwReplaceBlocks : 1)) {
      SchemeRaise(bbm_err::kWorkSpace, __LINE__, "No engoht memory for m_BB_RP_Table");
      m_refusal = kNoMarkMap;
    }
    if (m_dwBlockMap[d])
      for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[d][b] = kNoBlock;
    if (m_bBBTPageBuff[d]) std::memset(m_bBBTPageBuff[d], 0xFF, m_rawpage_sz_bytes);
    m_rp_count[d] = 0;
  }
  ose::dbgprintf("BBMARKPOS1 = %d\n", static_cast<int>(kMarkerAt));
  ose::dbgprintf("BBMARKPOS2 = %d\n", static_cast<int>(kMarkerAt + 1));
  if (m_dev_word_bits != 8) SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 8 bit device.");
  if (m_mainarea_sz != 2048 || m_spare_sz != 128)
    SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 2048+128 8bit.");
  if (m_dev_blocks > 4096)
    SchemeRaise(bbm_err::kParameter, __LINE__,
                "Unsupport dev_block.currently only support <= 4096: page buff should change in SW");

  m_dwTotalPartitions = 0;
  SFValueGetPrivate(kTotalName, &m_dwTotalPartitions, __LINE__, kSchemeFile);
  const u32 t = m_dwTotalPartitions;
  // Partitions 3 and 4 carry the image: fewer than five leave it unbounded.
  // More records than the device has blocks describe no device: the count
  // would only size a table and a walk of settings far past it.
  if (t < kMinPartitions || t - 2 > m_dev_blocks) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kTotalRefused);
    if (!m_refusal) m_refusal = kTotalRefused;
  } else {
    const u64 words = u64{t} * kRecordWords;
    m_part_p.reset();
    if (words * 4 > 0xFFFFFFFFu || !m_part_p.Alloc(m_flashapi_p, static_cast<u32>(words))) {
      bbm_err::Raise(kNoRecords, bbm_err::kParameter, __LINE__);
      if (!m_refusal) m_refusal = kNoRecords;
    } else {
      for (u64 i = 0; i < words; ++i) m_part_p[i] = kUnused;
      for (u32 n = 2; n < t; ++n) {
        static const char* const kFields[] = {"Attribute", "Start", "End", "Length"};
        static const u32 kSlots[] = {kAttribute, kStart, kEnd, kLength};
        for (u32 f = 0; f < 4; ++f) {
          char name[64];
          std::snprintf(name, sizeof name, "MP BBT Partition %u %s", static_cast<unsigned>(n), kFields[f]);
          SFValueGetPrivate(name, &m_part_p[(n - 1) * kRecordWords + kSlots[f]], __LINE__, kSchemeFile);
        }
      }
      const bool mapped = CheckMappedPartition(kSkipRecord) && CheckMappedPartition(kReplaceRecord);
      if (!mapped && !m_refusal) m_refusal = "Parameter out of range: MP BBT Partition ";
      for (u32 r = t - 2; r >= 1; --r) {
        if (Rec(r, kStart) == kUnused) continue;
        const u64 end = Rec(r, kEnd) < m_dev_blocks ? Rec(r, kEnd) : m_dev_blocks;
        for (u64 b = u64{Rec(r, kStart)} + Rec(r, kLength); b < end; ++b)
          if (m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, static_cast<u32>(b)))
            m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), false);
      }
      m_flashapi_p->SectorSelectUpdate();
    }
  }
  for (u32 b = 1; b <= 2 && b < m_dev_blocks; ++b)
    if (!m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, b)) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
  m_flashapi_p->SectorSelectUpdate();
}

bool BBMgr_MP_BBT_with_12BitECC::CheckMappedPartition(u32 r) {
  const u32 n = r + 1;
  const char* field = nullptr;
  if (Rec(r, kStart) == kUnused || Rec(r, kStart) > Rec(r, kEnd))
    field = "Start";
  else if (Rec(r, kEnd) > m_dev_blocks)
    field = "End";
  else if (Rec(r, kLength) > Rec(r, kEnd) - Rec(r, kStart))
    field = "Length";
  if (!field) return true;
  char text[80];
  std::snprintf(text, sizeof text, "Parameter out of range: MP BBT Partition %u %s ", static_cast<unsigned>(n), field);
  SchemeRaise(bbm_err::kParameter, __LINE__, text);
  return false;
}

int BBMgr_MP_BBT_with_12BitECC::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

int BBMgr_MP_BBT_with_12BitECC::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(ActiveDUTMask() & (1u << d)) || ListedCount(d) == 0 || ListedBlock(d, 0) >= 3) continue;
    if (FailSocket(d, nullptr)) result = 1;
  }
  if (result) return result;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) MakeBRTable(d);
  const u8 mask = MapBlock();
  if (mask) return mask;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) GenBBTPage(d);
  // Partition 3's walk may run past its End onto partition 4's blocks.
  return placement_check::Check(
      *this, NumBlocksProgGet(),
      placement_check::Rules{.withheld = &Unmapped});
}

bool BBMgr_MP_BBT_with_12BitECC::Unmapped(const BadBlockMgr& s, u32 blk, int) {
  const auto& m = static_cast<const BBMgr_MP_BBT_with_12BitECC&>(s);
  const bool skip = blk < m.Rec(kSkipRecord, kEnd);
  const bool replaced = blk >= m.Rec(kReplaceRecord, kStart) && blk < m.Rec(kReplaceRecord, kEnd);
  return !skip && !replaced;
}

void BBMgr_MP_BBT_with_12BitECC::MakeBRTable(int d) {
  m_rp_count[d] = 0;
  const u32 cnt = ListedCount(d);
  const u32 n = m_dwReplaceBlocks;
  if (cnt > n) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d", static_cast<int>(cnt),
                  static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))), static_cast<int>(n));
    FailSocket(d, msg);
    return;
  }
  // Replacements come from the reserve only: a block below it may hold data.
  for (u32 b = m_dev_blocks; b > m_dev_blocks - n; --b)
    if (!IsListedBad(d, b - 1)) m_BB_RP_Table[d][m_rp_count[d]++] = b - 1;
}

u8 BBMgr_MP_BBT_with_12BitECC::MapBlock() {
  const u32 s3 = Rec(kSkipRecord, kStart), e3 = Rec(kSkipRecord, kEnd), l3 = Rec(kSkipRecord, kLength);
  const u32 s4 = Rec(kReplaceRecord, kStart), e4 = Rec(kReplaceRecord, kEnd), l4 = Rec(kReplaceRecord, kLength);
  u8 mask = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (ListedIn(d, s3, u64{s3} + l3) > u64{e3} - s3 - l3 + 1 || ListedIn(d, s4, u64{s4} + l4) > m_dwReplaceBlocks)
      mask = static_cast<u8>(mask | (1u << d));
    u32* map = m_dwBlockMap[d];
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
    u64 c = 0;
    for (u32 k = 0; k < e3; ++k) {
      while (c < m_dev_blocks && IsListedBad(d, static_cast<u32>(c))) ++c;
      bool pair = false;
      for (u32 p : kPairs) pair = pair || p == k;
      if (pair && c + 1 < m_dev_blocks && IsListedBad(d, static_cast<u32>(c + 1))) {
        c += 2;
        while (c + 1 < m_dev_blocks && (IsListedBad(d, static_cast<u32>(c)) || IsListedBad(d, static_cast<u32>(c + 1))))
          ++c;
      }
      // A walk past the device keeps its value: the engine addresses no such block.
      map[k] = c < kNoBlock ? static_cast<u32>(c) : kNoBlock - 1;
      ++c;
    }
    u32 next = 0;
    bool short_of_blocks = false;
    for (u32 b = s4; b < e4; ++b) {
      map[b] = b;
      if (!IsListedBad(d, b)) continue;
      if (next < m_rp_count[d])
        map[b] = m_BB_RP_Table[d][next++];
      else
        short_of_blocks = true;
    }
    if (short_of_blocks) {
      char msg[96];
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d",
                    static_cast<int>(ListedIn(d, s4, e4)), static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))),
                    static_cast<int>(m_rp_count[d]));
      FailSocket(d, msg);
    }
  }
  return mask;
}

void BBMgr_MP_BBT_with_12BitECC::GenBBTPage(int d) {
  u8* page = m_bBBTPageBuff[d];
  std::memset(page, 0xFF, m_rawpage_sz_bytes);
  u32 units = m_mainarea_sz_bytes / kUnitData;
  while (units > 0 && kUnit * units > m_rawpage_sz_bytes) --units;
  const u32 slots = units * kUnitData / kRecordBytes;
  const u32 s4 = Rec(kReplaceRecord, kStart), e4 = Rec(kReplaceRecord, kEnd);
  // Record r at linear byte 8r, in unit 8r / 512 (records never straddle units).
  auto record = [&](u32 r, u16 w0, u16 w1, u16 w2, u16 w3) {
    if (r >= slots || r >= m_dwReplaceBlocks) return;
    const u32 off = r * kRecordBytes;
    u8* p = page + kUnit * (off / kUnitData) + off % kUnitData;
    bo::PutLE16(p, w0);
    bo::PutLE16(p + 2, w1);
    bo::PutLE16(p + 4, w2);
    bo::PutLE16(p + 6, w3);
  };
  u32 r = 0;
  const u32 cnt = ListedCount(d);
  for (u32 k = 0; k < cnt && r < m_rp_count[d]; ++k) {
    const u32 b = ListedBlock(d, k);
    if (b < s4 || b >= e4) continue;
    record(r, 0x0000, static_cast<u16>(b), 0x0000, static_cast<u16>(m_BB_RP_Table[d][r]));
    ++r;
  }
  for (; r < m_rp_count[d]; ++r) record(r, 0xEEEE, 0xFFFE, 0x0000, static_cast<u16>(m_BB_RP_Table[d][r]));
  for (u32 k = 0; k < units; ++k) {
    u8* unit = page + kUnit * k;
    if (k == 0) unit[kUnitData] = unit[kUnitData + 1] = 0xBB;
    BCH12::Encode(unit, kUnitMessage, unit + kUnitMessage);
  }
}

int BBMgr_MP_BBT_with_12BitECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 1 && blk != 2) return result;
  if (page != 0) {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
    return result;
  }
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_bBBTPageBuff[d];
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, m_bBBTPageBuff, m_rawpage_sz_bytes);
  return result;
}

int BBMgr_MP_BBT_with_12BitECC::BB_InitialHandleBBMark() {
  if (m_pBBMarkMap) std::memset(m_pBBMarkMap, 0, m_dev_blocks);
  m_bBBTFound = 1;
  return 1;
}

int BBMgr_MP_BBT_with_12BitECC::BB_MarkQueryPage(int idx, int blk, int& page, u16* expect, u16* mask) {
  page = idx;
  for (u32 w = 0; w < m_page_sz; ++w) {
    expect[w] = 0xFFFF;
    mask[w] = 0xFFFF;
  }
  if (m_page_sz <= kMarkerAt + 1) return 1;
  if ((blk == 1 || blk == 2) && idx == 0) {
    expect[kMarkerAt] = expect[kMarkerAt + 1] = 0x00BB;
    mask[kMarkerAt] = mask[kMarkerAt + 1] = 0xFF00;
  } else {
    expect[kMarkerAt] = 0x0000;
    mask[kMarkerAt] = 0xFF00;
  }
  return 1;
}

u32 BBMgr_MP_BBT_with_12BitECC::BB_MarkAnalyzePageResult(int idx, int blk, u16* result) {
  if (m_page_sz <= kMarkerAt + 1 || blk < 0 || static_cast<u32>(blk) >= m_dev_blocks) return 0;
  const u16 active = ActiveDUTMask();
  const bool table = (blk == 1 || blk == 2) && idx == 0;
  const u16 bad = table ? static_cast<u16>((result[kMarkerAt] | result[kMarkerAt + 1]) & active)
                        : static_cast<u16>(active & ~result[kMarkerAt]);
  if (!bad) return 0;
  ose::dbgprintf("pageidx = 0x%X, blkcnt = 0x%X, bb_val = 0x%X\n", static_cast<unsigned>(idx),
                 static_cast<unsigned>(blk), static_cast<unsigned>(bad));
  if (m_pBBMarkMap) m_pBBMarkMap[blk] = static_cast<u8>(m_pBBMarkMap[blk] | bad);
  if (table) m_bBBTFound = 0;
  return 0;
}

bool BBMgr_MP_BBT_with_12BitECC::BB_GetBadBlockInfo(unsigned char* map) {
  if (!m_bBBTFound || !m_pBBMarkMap) return false;
  std::memcpy(map, m_pBBMarkMap, m_dev_blocks);
  return true;
}
