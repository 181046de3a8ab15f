#include "bbm/partition/BBMgr_QualcommSkipEFS.h"

#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Qualcomm MSM EFS Skip", 0x2B, "..\\BBMgr_QualcommSkipEFS", &BBMgr_QualcommSkipEFS::Construct)

BBMgr_QualcommSkipEFS::~BBMgr_QualcommSkipEFS() { ose::dbgprintf("BBMgr_QualcommSkipEFS: dtor\n"); }

BadBlockMgr* BBMgr_QualcommSkipEFS::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommSkipEFS>(params);
}

const char* BBMgr_QualcommSkipEFS::File() const { return kSchemeFile; }

int BBMgr_QualcommSkipEFS::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  if (Refused()) return RefuseLayout();
  return CheckPaddingAndMap(false);
}

void BBMgr_QualcommSkipEFS::MapGap(int dut, u32 from, u32 to, u64& c, u32& m) {
  u32* map = m_dwBlockMap[dut];
  const u32 cnt = ListedCount(dut);
  for (u32 b = from; b < to; ++b, ++c) {
    // Listed blocks from the file-system start on stay for the region's walk.
    while (m < cnt && ListedBlock(dut, m) == c) {
      if (c < m_dwEfsDeviceStart) ++m;
      ++c;
    }
    if (c < m_dwEfsDeviceStart) {
      map[b] = static_cast<u32>(c);
    } else {
      m_flashapi_p->SectorSelectSet(ERASE_SECTOR_OP, b, false);
      map[b] = kNoBlock;
    }
  }
}
