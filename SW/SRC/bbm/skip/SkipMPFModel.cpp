#include "bbm/skip/SkipMPFModel.h"

#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"

using namespace AlgorithmTypes;
namespace sp = skip_partition;

namespace {
constexpr u32 kMarkListEntries = 64;
const char kNoMemory[] = "No Enough Memory!";
}  // namespace

SkipMPFModel::SkipMPFModel(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                           u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                           u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                           u32 bad_blk_mark_offset)
    : BBMgr_Skip(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                 die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_dwDevicePartitionStartBlock{},
      m_dwDevicePartitionEndBlock{},
      m_dwPartitionLength{},
      m_dwPartitionSize{},
      m_BadBlksInPartition{},
      m_dwPartitionCount(0),
      m_pSpecialBBmark(nullptr),
      m_dwPartitionSpare{},
      m_dwBlockMap{nullptr, nullptr, nullptr, nullptr},
      m_refusal(nullptr) {}

SkipMPFModel::~SkipMPFModel() {
  for (u32*& map : m_dwBlockMap) {
    if (map) m_flashapi_p->MemFree(map);
    map = nullptr;
  }
  if (m_pSpecialBBmark) m_flashapi_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

sp::SmpArrays SkipMPFModel::Arrays() {
  return sp::SmpArrays{m_dwDevicePartitionStartBlock, m_dwDevicePartitionEndBlock, m_dwPartitionLength,
                       m_dwPartitionSize, Var().parts};
}

void SkipMPFModel::Refuse(u32 code, int line, const char* reason) {
  LM_Phapi::ExcErrorMsg(code, static_cast<u16>(line), Var().file, reason);
  if (!m_refusal) m_refusal = reason;
}

void SkipMPFModel::Initialize() {
  BBMgr_Skip::Initialize();
  const Variant& v = Var();
  BeforePartitions();
  if (!sp::ReadSmp(*this, sp::Unit::kPages, &m_dwPartitionCount, Arrays(), v.file)) {
    if (!m_refusal) m_refusal = "Parameter out of range: SMP Partition Number ";
    return;
  }
  AfterPartitions();
  DeselectGaps(v.first_gap_kept ? 1 : 0);
  if (v.outside_deselect) DeselectOutside();
  m_flashapi_p->SectorSelectUpdate();
  for (u32*& map : m_dwBlockMap) {
    if (!map) map = sp::AllocMap(m_flashapi_p, m_dev_blocks);
    if (!map) return Refuse(553, __LINE__, kNoMemory);
  }
  if (v.mark_list && !m_pSpecialBBmark) {
    m_pSpecialBBmark = mark_list::AllocList(m_flashapi_p, kMarkListEntries);
    if (!m_pSpecialBBmark) return Refuse(553, __LINE__, kNoMemory);
    mark_list::FillModelList(m_pSpecialBBmark, kMarkListEntries, m_dev_word_size, m_page_size,
                             mark_list::ReadUserMark(m_flashapi_p), v.file);
  }
  AfterMaps();
}

void SkipMPFModel::DeselectGaps(u32 first) {
  for (u32 i = m_dwPartitionCount; i-- > first;) {
    const sp::SmpArrays a = Arrays();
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
  if (m_refusal) return sp::RefuseAll(m_flashapi_p, m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) {
    if (!MapBlocks()) return 1;
  }
  return result;
}

bool SkipMPFModel::MapBlocks() {
  const sp::SmpArrays a = Arrays();
  bool alive = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = kNoBlock;
    std::memset(m_BadBlksInPartition[s], 0, sizeof m_BadBlksInPartition[s]);
    const sp::List list = sp::ListOf(*this, s);
    for (u32 j = 0; j < m_dwPartitionCount; ++j) {
      const u32 bad = sp::CountListed(list, m_dwDevicePartitionStartBlock[j], m_dwDevicePartitionEndBlock[j]);
      m_BadBlksInPartition[s][j] = bad;
      if (!sp::Fits(a, j) || static_cast<u64>(bad) + m_dwPartitionLength[j] > m_dwPartitionSize[j])
        if (!sp::FailShortage(m_flashapi_p, "Not enough blocks in partition %d on DUT%d \n", j, s)) alive = false;
      MapPartition(s, j, list);
    }
  }
  return alive;
}

void SkipMPFModel::MapPartition(int dut, u32 j, const sp::List& list) {
  const u32 start = m_dwDevicePartitionStartBlock[j];
  u32 end = m_dwDevicePartitionEndBlock[j];
  if (end >= m_dev_blocks) {
    LM_Phapi::ExcErrorMsg(32, static_cast<u16>(__LINE__), Var().file, "assert failed: endPart<m_dev_blocks");
    end = m_dev_blocks - 1;
  }
  if (static_cast<int>(start) < 0) {
    LM_Phapi::ExcErrorMsg(32, static_cast<u16>(__LINE__), Var().file, "assert failed: logBlock>=0");
    return;
  }
  u32 lo = 0, hi = 0;
  bool pairs = PairRange(lo, hi) && lo <= hi && start <= lo && hi <= m_dwDevicePartitionEndBlock[j];
  // Pairs stop at the last whole pair inside the range.
  const u32 pair_end = pairs ? lo + ((hi - lo + 1) & ~1u) : 0;
  sp::Placer placer(m_dwBlockMap[dut], m_dev_blocks, list);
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
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!Var().first_spill_null || m_dwPartitionCount == 0) return r;
  const u32 start = m_dwDevicePartitionStartBlock[0], end = m_dwDevicePartitionEndBlock[0];
  if (blk < start || blk > end) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 p = m_dwBlockMap[s] && blk < m_dev_blocks ? m_dwBlockMap[s][blk] : kNoBlock;
    if (p != kNoBlock && p > end) {
      mode = DATA_MODE_PER_DUT;
      data[s] = nullptr;
    }
  }
  return r;
}
