#include "bbm/skip/BBMgr_Skip_With_ReedSolomonECC.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC() {
  ose::dbgprintf("BBMgr_Skip_With_ReedSolomonECC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_With_ReedSolomonECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_With_ReedSolomonECC>(params);
}

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() { return BBMgr_Skip::NumBlocksProgGet() + 1; }

int BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  const u32 last = NumBlocksProgGet() - 1;
  const u16 active = ActiveDUTMask();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    // The extra block must still land on the device: a socket whose last
    // logical block would run past the end cannot hold the image.
    if (!(active & (1u << i)) || SkipWalk(i, last, 0) < m_dev_blocks) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks",
                  static_cast<int>(SocketNumChange(static_cast<u32>(i + 1))), static_cast<int>(m_bad_blk_cnt[i] + 1));
    m_flashapi_p->EvtLogWrite(msg);
    if (!m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << i), 0, 1)) result = 1;
  }
  return result;
}

BBM_REGISTER_SCHEME("Skip With ReedSolomonECC", 0xF2, "..\\BBMgr_Skip_With_ReedSolomonECC",
                    &BBMgr_Skip_With_ReedSolomonECC::Construct)
