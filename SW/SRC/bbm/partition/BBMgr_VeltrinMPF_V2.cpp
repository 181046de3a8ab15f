/*
 * Cuts off the unused tail of a partition's last data block. AfterPartitionsRead counts the used
 * partitions and reads their valid-page counts, and PageDataGet uses both to answer null data for
 * the pages to leave out. The counts therefore have to be read before pages are requested.
 */
#include "bbm/partition/BBMgr_VeltrinMPF_V2.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition V2 style", 0xDD, "..\\BBMgr_VeltrinMPF_V2", &BBMgr_VeltrinMPF_V2::Construct)

const MPFModel::Variant BBMgr_VeltrinMPF_V2::kVariant = {
    .file = kSchemeFile, .max_parts = kMaxParts, .marks = &mark_list::kPartitionMarks64};

BBMgr_VeltrinMPF_V2::~BBMgr_VeltrinMPF_V2() { ose::dbgprintf("BBMgr_VeltrinMPF_V2: dtor\n"); }

BadBlockMgr* BBMgr_VeltrinMPF_V2::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_VeltrinMPF_V2>(params);
}

void BBMgr_VeltrinMPF_V2::AfterPartitionsRead() {
  // Counting stops at the first unused partition, so a used one behind a gap gets no valid-page
  // count.
  m_dwUsedPartitions = 0;
  while (m_dwUsedPartitions < MaxPartitions() && IsPartitionUsed(m_dwUsedPartitions)) ++m_dwUsedPartitions;
  for (u32 n = kFirstCounted; n < m_dwUsedPartitions; ++n) {
    char name[64];
    // Setting names count from 1: index 4 reads "QMP Partition 5 validpagecnt".
    std::snprintf(name, sizeof name, "QMP Partition %d validpagecnt", static_cast<int>(n + 1));
    ReadRequired(name, &m_dwValidPageCnt[n], __LINE__);
  }
}

int BBMgr_VeltrinMPF_V2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  for (u32 n = kFirstCounted; n < m_dwUsedPartitions; ++n) {
    // A partition without data blocks has no last block (Start - 1 is its predecessor's).
    if (m_dwPartitionLength[n] == 0 || blk != m_dwDevicePartitionStartBlock[n] + m_dwPartitionLength[n] - 1)
      continue;
    // Wraps, as the count is unsigned, when the count ends before the last block.
    const u32 last_valid = m_dwValidPageCnt[n] - (m_dwPartitionLength[n] - 1) * m_pages_per_blk;
    // With 3 data blocks of 64 pages and a count of 150, last_valid is 150 - 128 = 22, so pages 23
    // to 63 get null data.
    if (last_valid < page && page < m_pages_per_blk) {
      for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
      return 0;
    }
  }
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}
