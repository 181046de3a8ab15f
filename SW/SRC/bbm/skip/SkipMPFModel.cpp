#include "bbm/skip/SkipMPFModel.h"

#include <cstdio>

#include "bbm/BBMErrors.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/skip/ErasedPage.h"

using namespace AlgorithmTypes;
using namespace mark_list;
namespace sp = skip_partition;

namespace {
const char kNoMemory[] = "No Enough Memory!";
}  // namespace

sp::SmpArrays SkipMPFModel::Arrays() {
  return sp::SmpArrays{.start = m_dwDevicePartitionStartBlock,
                       .end = m_dwDevicePartitionEndBlock,
                       .length = m_dwPartitionLength,
                       .size = m_dwPartitionSize,
                       .capacity = Var().parts};
}

void SkipMPFModel::Refuse(u32 code, int line, const char* reason) {
  bbm_err::Raise(Var().file, code, static_cast<u16>(line), reason);
  if (!m_refusal) m_refusal = reason;
}

void SkipMPFModel::Initialize() {
  BBMgr_Skip::Initialize();
  const Variant& v = Var();
  BeforePartitions();
  if (const char* refused = sp::ReadSmp(*this, sp::Unit::kPages, &m_dwPartitionCount, Arrays(), v.file)) {
    if (!m_refusal) m_refusal = refused;
    return;
  }
  AfterPartitions();
  DeselectGaps(v.first_gap_kept ? 1 : 0);
  if (v.outside_deselect) DeselectOutside();
  m_flashapi_p->SectorSelectUpdate();
  for (HostMem<u32>& map : m_dwBlockMap)
    if (!sp::AllocMap(map, m_flashapi_p, m_dev_blocks)) return Refuse(bbm_err::kParameter, __LINE__, kNoMemory);
  if (v.mark_list && !m_pSpecialBBmark) {
    m_pSpecialBBmark = BuildMarkList(*this, kValidUserMark64, v.file);
    if (!m_pSpecialBBmark) return Refuse(bbm_err::kParameter, __LINE__, kNoMemory);
  }
  AfterMaps();
}

void SkipMPFModel::DeselectGaps(u32 first) {
  const sp::SmpArrays a = Arrays();
  for (u32 i = m_dwPartitionCount; i-- > first;) {
    // A partition with no room for its image (End below Start, Length above
    // Size) has no spare blocks to give back.
    m_dwPartitionSpare[i] = sp::Fits(a, i) ? m_dwPartitionSize[i] - m_dwPartitionLength[i] : 0;
    const u32 end = m_dwDevicePartitionEndBlock[i];
    for (u32 j = 1; j <= m_dwPartitionSpare[i]; ++j) {
      const u32 b = end - j + 1;
      if (b < m_dev_blocks) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    }
  }
}

void SkipMPFModel::DeselectOutside() {
  u32 j = 0;
  for (u32 b = 0; b < m_dev_blocks; ++b) {
    if (j >= m_dwPartitionCount || b < m_dwDevicePartitionStartBlock[j]) {
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
      continue;
    }
    // The walk never goes back, nor past the device.
    const u32 end = m_dwDevicePartitionEndBlock[j++];
    if (end > b) b = end >= m_dev_blocks ? m_dev_blocks - 1 : end;
  }
}

int SkipMPFModel::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = blk < m_dev_blocks && m_dwBlockMap[s] ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

u32 SkipMPFModel::NumBlocksProgGet() { return m_dev_blocks; }

int SkipMPFModel::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0 && !MapBlocks()) return 1;
  if (result) return result;
  // A block of partition 1 pushed past its End gets no page: its image data
  // would be lost on that socket. (Data outside every partition fails every
  // socket while programming, saying where it lies.)
  return placement_check::WithheldData(*this, m_dev_blocks, placement_check::Rules{.withheld = &Spilled, .data_lost = true});
}

bool SkipMPFModel::Spilled(const BadBlockMgr& s, u32 blk, int dut) {
  return static_cast<const SkipMPFModel&>(s).SpillsPastFirst(blk, dut);
}

bool SkipMPFModel::SpillsPastFirst(u32 blk, int dut) const {
  if (!Var().first_spill_null || m_dwPartitionCount == 0) return false;
  const u32 start = m_dwDevicePartitionStartBlock[0], end = m_dwDevicePartitionEndBlock[0];
  if (blk < start || blk > end || blk >= m_dev_blocks) return false;
  const u32 p = m_dwBlockMap[dut] ? m_dwBlockMap[dut][blk] : kNoBlock;
  return p != kNoBlock && p > end;
}

bool SkipMPFModel::MapBlocks() {
  const sp::SmpArrays a = Arrays();
  bool alive = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    sp::ClearMap(m_dwBlockMap[s], m_dev_blocks);
    for (u32 j = 0; j < kMaxParts; ++j) m_BadBlksInPartition[s][j] = 0;
    for (u32 j = 0; j < m_dwPartitionCount; ++j) {
      const u32 bad = ListedIn(s, m_dwDevicePartitionStartBlock[j], u64{m_dwDevicePartitionEndBlock[j]} + 1);
      m_BadBlksInPartition[s][j] = bad;
      // Computed without wrapping: a partition with no room fails every socket.
      if (!sp::Fits(a, j) || u64{bad} + m_dwPartitionLength[j] > m_dwPartitionSize[j]) {
        if (!sp::FailShortage(*this, "Not enough blocks in partition %d on DUT%d \n", j, s)) alive = false;
      }
      MapPartition(s, j);
    }
  }
  return alive;
}

void SkipMPFModel::MapPartition(int dut, u32 j) {
  const u32 start = m_dwDevicePartitionStartBlock[j];
  u32 end = m_dwDevicePartitionEndBlock[j];
  if (end >= m_dev_blocks) {
    bbm_err::Raise(Var().file, bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
    end = m_dev_blocks - 1;
  }
  if (static_cast<int>(start) < 0) {
    bbm_err::Raise(Var().file, bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
    return;
  }
  u32 lo = 0, hi = 0;
  const bool pairs = PairRange(lo, hi) && lo <= hi && start <= lo && hi <= m_dwDevicePartitionEndBlock[j];
  // Pairs stop at the last whole pair inside the range.
  const u32 pair_end = pairs ? lo + ((hi - lo + 1) & ~1u) : 0;
  sp::Placer placer(m_dwBlockMap[dut], *this, dut);
  placer.Begin(start);
  for (u32 k = start; k <= end; ++k) {
    if (pairs && k >= lo && k < pair_end) {
      placer.Pair(k);
      ++k;
    } else {
      placer.Normal(k);
    }
  }
}

int SkipMPFModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_rawpage_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  m_served.Forget();
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_dwPartitionCount != 0 && !InAnyPartition(blk)) {
    DropOutside(blk, page, mode, data);
    return r;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (SpillsPastFirst(blk, s)) {
      mode = DATA_MODE_PER_DUT;
      data[s] = nullptr;
    }
  }
  if (mode == DATA_MODE_PER_DUT) m_served.Keep(blk, page, data);
  return r;
}

bool SkipMPFModel::InAnyPartition(u32 blk) const {
  for (u32 j = 0; j < m_dwPartitionCount; ++j)
    if (blk >= m_dwDevicePartitionStartBlock[j] && blk <= m_dwDevicePartitionEndBlock[j]) return true;
  return false;
}

void SkipMPFModel::DropOutside(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  // Such a block has no place on any socket: a blank page needs none, data
  // fails every socket still in the job.
  const unsigned char* p = data[0];
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  m_served.Keep(blk, page, data);
  if (!p || erased_page::Is(p, m_rawpage_sz_bytes)) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(ActiveDUTMask() & (1u << s))) continue;
    char text[80];
    std::snprintf(text, sizeof text, "Block %d of socket %d lies outside every partition", static_cast<int>(blk),
                  static_cast<int>(SocketNumChange(static_cast<u32>(s) + 1)));
    FailSocket(s, text);
  }
}
