#include "bbm/skip/SkipCommon.h"

#include "LM_Phapi.h"

namespace skip_common {

int StoreWalks(const u64 walked[4], u32* phys, u32 dev_blocks, const char* file, u16 line) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (walked[i] < dev_blocks) {
      phys[i] = static_cast<u32>(walked[i]);
      continue;
    }
    LM_Phapi::ExcErrorMsg(40, line, file, nullptr);
    phys[i] = BadBlockMgr::kNoBlock;
    result = 1;
  }
  return result;
}

u32 ProgBlocks(const BadBlockMgr& s) {
  const u32 usable = s.m_dev_blocks - s.m_blk_bad_max;
  return s.m_img_blocks < usable ? s.m_img_blocks : usable;
}

}  // namespace skip_common
