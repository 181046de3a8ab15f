#include "bbm/skip/ZoneSkip.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

using namespace AlgorithmTypes;

ZoneSkip::~ZoneSkip() { ose::dbgprintf("ZoneSkip: dtor\n"); }

void ZoneSkip::Initialize() {
  if (m_zone_cnt == 0)
    LM_Phapi::ExcErrorMsg(553, __LINE__, File(), "Device does not contain the correct number of blocks for this method");
  BadBlockMgr::Initialize();
}

int ZoneSkip::BlockNumTranslate(u32 blk, u32* phys) {
  u32 zone = 0;
  const u32 p = ZoneStart(blk, &zone);
  u64 walked[4];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, p, zone * kZoneBlocks);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, File(), __LINE__);
}

int ZoneSkip::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 j = 0; j < m_zone_cnt; ++j) {
      u32 n = 0;
      for (u32 k = 0; m_bad_blk_table[s] && k < m_bad_blk_cnt[s] && k < m_bad_blk_list_len; ++k) {
        const u32 b = m_bad_blk_table[s][k].bad_blk;
        n += b >= j * kZoneBlocks && b < (j + 1) * kZoneBlocks;
      }
      if (n <= ZoneLimit()) continue;
      char msg[80];
      std::snprintf(msg, sizeof msg, "Too many bad blocks in DUT%d (Zone %d: %d blks)", s + 1, static_cast<int>(j),
                    static_cast<int>(n));
      m_flashapi_p->EvtLogWrite(msg);
      if (!m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << s), 0, 1)) result = 1;
      break;
    }
  }
  return result;
}
