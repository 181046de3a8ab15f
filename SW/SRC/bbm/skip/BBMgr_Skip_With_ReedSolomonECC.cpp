#include "bbm/skip/BBMgr_Skip_With_ReedSolomonECC.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("Skip With ReedSolomonECC", 0xF2, "..\\BBMgr_Skip_With_ReedSolomonECC",
                    &BBMgr_Skip_With_ReedSolomonECC::Construct)

const chunk_layout::ChunkLayout BBMgr_Skip_With_ReedSolomonECC::kChunks = chunk_layout::kImageCodes;

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC() {
  ose::dbgprintf("BBMgr_Skip_With_ReedSolomonECC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_With_ReedSolomonECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_With_ReedSolomonECC>(params);
}

void BBMgr_Skip_With_ReedSolomonECC::Initialize() {
  BBMgr_Skip::Initialize();
  chunk_layout::Check(kChunks, *this, kSchemeFile);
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
    result |= FailSocket(i, msg);
  }
  return result;
}
