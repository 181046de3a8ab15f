#include "bbm/partition/BBMgr_MBBS_MPF.h"

#include <cstdio>

#include "bbm/BadBlockMarkList.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/MPFModel.h"
#include "bbm/PartitionGaps.h"
#include "bbm/SocketMaps.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Multi bad block scheme multi partition style", 0xF3, "..\\BBMgr_MBBS_MPF",
                    &BBMgr_MBBS_MPF::Construct)

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() { ose::dbgprintf("BBMgr_MBBS_MPF: dtor\n"); }

BadBlockMgr* BBMgr_MBBS_MPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MBBS_MPF>(params); }

const char* BBMgr_MBBS_MPF::File() const { return kSchemeFile; }

void BBMgr_MBBS_MPF::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal.Clear();
  mbbs::ReadPartitions(*this, Partitions(), kSchemeFile, m_refusal);
  ReadGroups();
  const partition_gaps::Table t{.parts = kParts,
                                .start = m_dwDevicePartitionStartBlock,
                                .length = m_dwPartitionLength,
                                .gaps = m_dwPartitionGapBlocks};
  partition_gaps::Announce(m_flashapi_p, m_dev_blocks, t, true);
  // A socket without its map or flags would get none of the image.
  if (!socket_maps::Allocate(m_dwBlockMap, m_flashapi_p, m_dev_blocks, kSchemeFile))
    m_refusal.Note("No Enough memory allocated");
  for (auto& flags : m_pBadBlockFlags)
    if (!flags && !flags.Alloc(m_flashapi_p, m_dev_blocks)) m_refusal.Raise(kSchemeFile, __LINE__, "No Enough memory allocated");
  // One code per spare byte, whatever the main-area size.
  if (!m_pSpecialBBmark) m_pSpecialBBmark = mark_list::BuildMarkList(*this, mark_list::kPartitionMarks, kSchemeFile);
}

void BBMgr_MBBS_MPF::ReadGroups() {
  u32 last1 = 0, last2 = 1;
  m_flashapi_p->SFValueGet("ALG_MBBS: BBS 0 partition", &last1);
  m_flashapi_p->SFValueGet("ALG_MBBS: BBS 1 partition", &last2);
  // Boundaries past the partition table or out of order would place the
  // groups otherwise than asked: refused.
  if (last2 <= last1 || last1 >= kParts || last2 >= kParts) {
    m_refusal.Raise(kSchemeFile, __LINE__, "BBS Partition index error.");
    last1 = 0;
    last2 = 1;
  }
  m_dwBBSPartition[0] = last1;
  m_dwBBSPartition[1] = last2;
  for (u32 n = last1 + 1; n <= last2; ++n) {
    // Its last block would pair with the block past End: it stays unmapped.
    if (IsPartitionUsed(n) && m_dwPartitionSize[n] % 2) m_refusal.Raise(kSchemeFile, __LINE__, "BBS 2 must be aligned to 2.");
  }
}

int BBMgr_MBBS_MPF::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r != 0) return r;
  // Refused: nothing is mapped (the maps stay as allocated, without blocks).
  if (m_refusal.Refused()) return RefuseAllSockets(m_refusal.Text());
  MapBlocks();
  // Groups 1 and 2 keep a bad block in place, unprogrammed: its image data would be lost there.
  return placement_check::WithheldData(*this, m_dev_blocks, placement_check::Rules{.withheld = &Unplaced, .data_lost = true});
}

bool BBMgr_MBBS_MPF::Unplaced(const BadBlockMgr& s, u32 blk, int dut) {
  return socket_maps::Unmapped(static_cast<const BBMgr_MBBS_MPF&>(s).m_dwBlockMap, s.m_dev_blocks, blk, dut);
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

void BBMgr_MBBS_MPF::MapBlocks_Branch1(int dut, u32 first, u32 last) {
  static constexpr mbbs::InPlaceRule kBlocks{
      .unit = 1, .whole_units = false, .every_unit = false, .last_unit_past_end = false, .unused_fails = false};
  mbbs::PlaceInPlace(*this, Partitions(), kBlocks, dut, first, last, m_pBadBlockFlags[dut], m_dwBlockMap[dut]);
}

void BBMgr_MBBS_MPF::MapBlocks_Branch2(int dut, u32 first, u32 last) {
  // Pairs inside [Start, End] only: an odd last block stays unmapped.
  static constexpr mbbs::InPlaceRule kPairs{
      .unit = 2, .whole_units = true, .every_unit = false, .last_unit_past_end = false, .unused_fails = false};
  mbbs::PlaceInPlace(*this, Partitions(), kPairs, dut, first, last, m_pBadBlockFlags[dut], m_dwBlockMap[dut]);
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(int dut, u32 first) {
  mbbs::PlaceSkipping(*this, Partitions(), dut, first, m_dwBlockMap[dut], kSchemeFile);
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
