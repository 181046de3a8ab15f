#include "bbm/partition/BBMgr_Carvend_UBI.h"

#include "ose.h"

BBM_REGISTER_SCHEME("BBM_Carvend_UBI", 0x114, "..\\BBMgr_Carvend_UBI", &BBMgr_Carvend_UBI::Construct)

const MPFModel::Variant BBMgr_Carvend_UBI::kVariant = {.file = kSchemeFile,
                                                       .max_parts = 256,
                                                       .shortage_fmt = MPFVariant::kSktShortage,
                                                       .marks = &mark_list::kPartitionMarks};

BBMgr_Carvend_UBI::~BBMgr_Carvend_UBI() { ose::dbgprintf("BBMgr_Carvend_UBI: dtor\n"); }

BadBlockMgr* BBMgr_Carvend_UBI::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Carvend_UBI>(params); }

void BBMgr_Carvend_UBI::BuildSpecialBBmark() {
  if (PageSizeSupported()) MPFModel::BuildSpecialBBmark();
}

void BBMgr_Carvend_UBI::Initialize() {
  MPFModel::Initialize();
  struct {
    const char* name;
    const char* line;
    u32* member;
  } const mtd[] = {
      {"MTD1 Start block", "m_MTD1_StartBLK=%x\n", &m_MTD1_StartBLK},
      {"MTD2 Start block", "m_MTD2_StartBLK=%x\n", &m_MTD2_StartBLK},
      {"MTD3 Start block", "m_MTD3_StartBLK=%x\n", &m_MTD3_StartBLK},
      {"MTD4 Start block", "m_MTD4_StartBLK=%x\n", &m_MTD4_StartBLK},
  };
  for (const auto& m : mtd) {
    u32 v = 0;
    if (!m_flashapi_p->SFValueGet(m.name, &v)) continue;
    *m.member = v;
    ose::dbgprintf(m.line, v);
  }
}

void BBMgr_Carvend_UBI::GapNoted(u32 n) {
  if (IsPartitionUsed(n)) {
    if (n + 1 < MaxPartitions()) ose::dbgprintf("PassCCCCC\n");
    if (n > 0) return;
  } else if (n == 0 || !IsPartitionUsed(n - 1)) {
    return;
  }
  ose::dbgprintf("m_dwPad[%d]=%x\n", static_cast<int>(n), m_dwPartitionGapBlocks[n]);
}

MPFModel::Walk BBMgr_Carvend_UBI::PartitionWalk(u32 n) const {
  return {true, m_dwDevicePartitionStartBlock[n] < m_MTD1_StartBLK, true};
}

void BBMgr_Carvend_UBI::NoteUnplaced(u32 logical, u64 ph) {
  if (ph >= m_MTD1_StartBLK) ose::dbgprintf("m_dwBlockMap[3][%x]=%x\n", logical, kNoBlock);
}

int BBMgr_Carvend_UBI::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  // Outside the device or the block there is no page to give and no map entry to read.
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    mode = DATA_MODE_COMMON;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // A socket without a block for it skips the page while the others program it.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_dwBlockMap[s][blk] != kNoBlock) continue;
    mode = DATA_MODE_PER_DUT;
    data[s] = nullptr;
  }
  return result;
}
