#include "bbm/skip/ZoneSkip.h"

#include <cstdio>

#include "ose.h"

ZoneSkip::~ZoneSkip() { ose::dbgprintf("ZoneSkip: dtor\n"); }

void ZoneSkip::Initialize() {
  if (m_zone_cnt == 0)
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__,
                   "Device does not contain the correct number of blocks for this method");
  BadBlockMgr::Initialize();
}

int ZoneSkip::BlockNumTranslate(u32 blk, u32* phys) {
  u32 zone = 0;
  const u32 p = ZoneStart(blk, &zone);
  return SkipTranslate(p, phys, zone * kZoneBlocks, kAllDuts, File(), __LINE__);
}

int ZoneSkip::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 j = 0; j < m_zone_cnt; ++j) {
      const u32 n = ListedIn(s, u64{j} * kZoneBlocks, u64{j + 1} * kZoneBlocks);
      if (n <= ZoneLimit()) continue;
      char msg[80];
      std::snprintf(msg, sizeof msg, "Too many bad blocks in DUT%d (Zone %d: %d blks)", s + 1, static_cast<int>(j),
                    static_cast<int>(n));
      result |= FailSocket(s, msg);
      break;
    }
  }
  return result;
}
