#include "bbm/skip/ProtectedArea.h"

#include "ose.h"

namespace protected_area {

void LargePageCheck(const BadBlockMgr& s, const char* file) {
  if (s.m_spare_sz != 64)
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, "Only Large page devices supportted by this BBM now");
}

int ProtectedReport(BadBlockMgr& s, u16 dut_mask, u32 blk, u32 start, u32 size, const char* cls) {
  const bool inside = s.m_initialized && blk >= start && blk - start < size;
  if (!inside) return s.BadBlockMgr::ReportBadBlock(dut_mask, blk);
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!(dut_mask & (1u << i))) continue;
    ose::dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n", cls,
                   static_cast<int>(blk), static_cast<int>(start), static_cast<int>(start + size - 1));
    if (s.FailSockets(static_cast<u8>(1u << i), nullptr, blk * 4096 + 2048, 0))
      result = 1;
  }
  return result;
}

}  // namespace protected_area
