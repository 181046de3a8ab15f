#include "bbm/partition/BBMgr_MBBS_MPF.h"

#include <cstdio>

#include "bbm/BadBlockMarkList.h"
#include "bbm/MPFModel.h"
#include "bbm/PartitionGaps.h"
#include "bbm/PartitionSkipWalk.h"
#include "bbm/SocketMaps.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Multi bad block scheme multi partition style", 0xF3, "..\\BBMgr_MBBS_MPF",
                    &BBMgr_MBBS_MPF::Construct)

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() { ose::dbgprintf("BBMgr_MBBS_MPF: dtor\n"); }

BadBlockMgr* BBMgr_MBBS_MPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MBBS_MPF>(params); }

const char* BBMgr_MBBS_MPF::File() const { return kSchemeFile; }

void BBMgr_MBBS_MPF::Initialize() {
  BadBlockMgr::Initialize();
  ReadPartitions();
  ReadGroups();
  const partition_gaps::Table t{kParts, m_dwDevicePartitionStartBlock, m_dwPartitionLength, m_dwPartitionGapBlocks};
  partition_gaps::Announce(m_flashapi_p, m_dev_blocks, t, true);
  socket_maps::Allocate(m_dwBlockMap, m_flashapi_p, m_dev_blocks, kSchemeFile);
  for (auto& flags : m_pBadBlockFlags)
    if (!flags && !flags.Alloc(m_flashapi_p, m_dev_blocks))
      SchemeRaise(bbm_err::kParameter, __LINE__, "No Enough memory allocated");
  // One code per spare byte, whatever the main-area size.
  if (!m_pSpecialBBmark) m_pSpecialBBmark = mark_list::BuildMarkList(*this, mark_list::kPartitionMarks, kSchemeFile);
}

void BBMgr_MBBS_MPF::ReadPartitions() {
  for (u32 n = 0; n < kParts; ++n) {
    char name[64];
    const int k = static_cast<int>(n);
    u32 start = 0, length = 0, size = 0;
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Start", k);
    bool used = m_flashapi_p->SFValueGet(name, &start);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Length", k);
    used = used && m_flashapi_p->SFValueGet(name, &length);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Size", k);
    used = used && m_flashapi_p->SFValueGet(name, &size);
    if (used && length > size) {
      // The blocks past the partition would be selected but never mapped.
      SchemeRaise(bbm_err::kParameter, __LINE__, "Partition size too small for data.");
      length = size;
    }
    // A partition over its predecessor (an unused one counts as ending past
    // every block) would share blocks with it or never be programmed.
    if (used && n >= 1 && u64{m_dwDevicePartitionStartBlock[n - 1]} + m_dwPartitionSize[n - 1] > start) {
      SchemeRaise(bbm_err::kParameter, __LINE__, "Partition overlap.");
      used = false;
    }
    const u64 end = u64{start} + size - 1;
    if (used && size && end >= m_dev_blocks) {
      SchemeRaise(bbm_err::kParameter, __LINE__, "Partition End Address exceeds device size.");
      used = false;
    }
    m_dwDevicePartitionStartBlock[n] = used ? start : kUnused;
    m_dwDevicePartitionEndBlock[n] = used ? static_cast<u32>(end) : kUnused;
    m_dwPartitionLength[n] = used ? length : kUnused;
    m_dwPartitionSize[n] = used ? size : kUnused;
  }
}

void BBMgr_MBBS_MPF::ReadGroups() {
  u32 last1 = 0, last2 = 1;
  m_flashapi_p->SFValueGet("ALG_MBBS: BBS 0 partition", &last1);
  m_flashapi_p->SFValueGet("ALG_MBBS: BBS 1 partition", &last2);
  // Boundaries past the partition table or out of order keep the defaults.
  if (last2 <= last1 || last1 >= kParts || last2 >= kParts) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "BBS Partition index error.");
    last1 = 0;
    last2 = 1;
  }
  m_dwBBSPartition[0] = last1;
  m_dwBBSPartition[1] = last2;
  for (u32 n = last1 + 1; n <= last2; ++n) {
    // Its last block would pair with the block past End: it stays unmapped.
    if (IsPartitionUsed(n) && m_dwPartitionSize[n] % 2)
      SchemeRaise(bbm_err::kParameter, __LINE__, "BBS 2 must be aligned to 2.");
  }
}

int BBMgr_MBBS_MPF::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r == 0) MapBlocks();
  return r;
}

void BBMgr_MBBS_MPF::MapBlocks() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u32* map = m_dwBlockMap[d];
    unsigned char* flags = m_pBadBlockFlags[d];
    if (!map || !flags) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b) {
      map[b] = kNoBlock;
      flags[b] = 0;
    }
    for (u32 k = 0; k < ListedCount(d); ++k)
      if (ListedBlock(d, k) < m_dev_blocks) flags[ListedBlock(d, k)] = 1;
    MapBlocks_Branch1(d, 0, m_dwBBSPartition[0]);
    MapBlocks_Branch2(d, m_dwBBSPartition[0] + 1, m_dwBBSPartition[1]);
    MapBlocks_Branch3(d, m_dwBBSPartition[1] + 1);
  }
}

void BBMgr_MBBS_MPF::Short(int dut, u32 n) {
  char msg[96];
  std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on SKT %d \n", static_cast<int>(n),
                static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
  FailSocket(dut, msg);
}

void BBMgr_MBBS_MPF::MapBlocks_Branch1(int dut, u32 first, u32 last) {
  u32* map = m_dwBlockMap[dut];
  const unsigned char* flags = m_pBadBlockFlags[dut];
  for (u32 n = first; n <= last && n < kParts; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
    u32 good = 0;
    // An empty partition (Size 0) has no block at all.
    for (u64 b = start; m_dwPartitionSize[n] && b <= end; ++b) {
      map[b] = flags[b] ? kNoBlock : static_cast<u32>(b);
      good += !flags[b];
    }
    if (good == 0) {
      Short(dut, n);
      return;
    }
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch2(int dut, u32 first, u32 last) {
  u32* map = m_dwBlockMap[dut];
  const unsigned char* flags = m_pBadBlockFlags[dut];
  for (u32 n = first; n <= last && n < kParts; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
    u32 pairs = 0;
    // Pairs inside [Start, End] only: an odd last block stays unmapped.
    for (u64 b = start; m_dwPartitionSize[n] && b + 1 <= end; b += 2) {
      const bool good = !flags[b] && !flags[b + 1];
      map[b] = good ? static_cast<u32>(b) : kNoBlock;
      map[b + 1] = good ? static_cast<u32>(b + 1) : kNoBlock;
      pairs += good;
    }
    if (pairs == 0) {
      Short(dut, n);
      return;
    }
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(int dut, u32 first) {
  for (u32 n = first; n < kParts; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
    const u64 room = m_dwPartitionSize[n];
    const u64 bad = room ? ListedIn(dut, start, u64{end} + 1) : 0;
    if (bad + m_dwPartitionLength[n] > room) Short(dut, n);
    if (room == 0) continue;
    if (end >= m_dev_blocks) SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
    if (static_cast<s32>(start) < 0) {
      SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
      continue;
    }
    partition_walk::SkipWalk(*this, dut, start, end, start, start, partition_walk::kListInOrder, m_dwBlockMap[dut],
                             m_dev_blocks);
  }
}

int BBMgr_MBBS_MPF::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

u32 BBMgr_MBBS_MPF::NumBlocksProgGet() { return m_dev_blocks; }

int BBMgr_MBBS_MPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  socket_maps::NullUnmapped(m_dwBlockMap, m_dev_blocks, blk, mode, data);
  m_served.Keep(blk, page, data);
  return r;
}
