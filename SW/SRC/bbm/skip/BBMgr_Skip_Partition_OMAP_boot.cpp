#include "bbm/skip/BBMgr_Skip_Partition_OMAP_boot.h"

#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Skip with Partition style", 0x78, "..\\BBMgr_Skip_Partition_OMAP_boot",
                    &BBMgr_SkipMPF_OMAP::Construct)

namespace {
const SkipMPFModel::Variant kVariant = {
    .file = kSchemeFile, .parts = 16, .first_gap_kept = true, .outside_deselect = false, .mark_list = false};
}

BBMgr_SkipMPF_OMAP::~BBMgr_SkipMPF_OMAP() { ose::dbgprintf("BBMgr_SkipMPF_OMAP: dtor\n"); }

BadBlockMgr* BBMgr_SkipMPF_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SkipMPF_OMAP>(params);
}

const SkipMPFModel::Variant& BBMgr_SkipMPF_OMAP::Var() const { return kVariant; }

void BBMgr_SkipMPF_OMAP::AfterPartitions() {
  if (m_dwPartitionCount == 0) return;
  const u32 start = m_dwDevicePartitionStartBlock[0], end = m_dwDevicePartitionEndBlock[0];
  if (end < start) return;
  for (u32 b = start; b < end && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
  if (end < m_dev_blocks) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, end, false);
  // Every block but one carries a copy, so a second bad block fails the socket.
  m_dwPartitionLength[0] = m_dwPartitionSize[0] - 1;
}

void BBMgr_SkipMPF_OMAP::AfterMaps() {
  const u32 bytes = m_pages_per_blk * m_rawpage_sz_bytes;
  void* space = nullptr;
  const u32 have = m_flashapi_p->WorkSpaceGet(&space);
  if (!space || have < bytes)
    return Refuse(bbm_err::kWorkSpace, __LINE__, "Work Space not large enough, check Database !!!");
  void* dest = space;
  if (m_flashapi_p->ImageBufGet(0, &dest, bytes) < bytes) return Refuse(bbm_err::kFailed, __LINE__, "ImageBufGet Failed");
  m_pBootBlockData = static_cast<unsigned char*>(space);
}

int BBMgr_SkipMPF_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  if (m_dwPartitionCount == 0 || blk > m_dwDevicePartitionEndBlock[0])
    return SkipMPFModel::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  unsigned char* p = m_pBootBlockData && page < m_pages_per_blk ? m_pBootBlockData + page * m_rawpage_sz_bytes : nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
  return 0;
}

bool BBMgr_SkipMPF_OMAP::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (k != 0 || m_dwPartitionCount == 0) return false;
  const u32 start = m_dwDevicePartitionStartBlock[0], end = m_dwDevicePartitionEndBlock[0];
  if (end <= start || end >= m_img_blocks) return false;
  *out = {start + 1, end - start, 0, m_pages_per_blk, "the boot partition's other blocks carry copies of its first"};
  return true;
}
