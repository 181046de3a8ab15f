// The plain skip operations for schemes built directly on BadBlockMgr: the
// results of BBMgr_Skip, with error 40 reported under the scheme's own file.
// The three-argument translation is the first operation after BadBlockMgr's.
#pragma once
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"

template <const char* File>
class SkipOnMgr : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override {
    const u32 usable = m_dev_blocks - m_blk_bad_max;
    return m_img_blocks < usable ? m_img_blocks : usable;
  }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start) {
    int result = 0;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
      const u64 p = SkipWalk(i, blk, start);
      if (p < m_dev_blocks) {
        phys[i] = static_cast<u32>(p);
        continue;
      }
      // Past the device end there is no block to give, on any socket.
      LM_Phapi::ExcErrorMsg(40, __LINE__, File, nullptr);
      phys[i] = kNoBlock;
      result = 1;
    }
    return result;
  }
};
