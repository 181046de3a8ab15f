#include "bbm/MarkOffsetRule.h"

void ApplyMarkOffsetRule(BadBlockMgr& s, u32 offset, const char* file) {
  u32 v = 0;
  if (!s.m_flashapi_p->SFValueGet("Bad Block Marker Offset", &v) || v != 1) return;
  if (s.m_page_size == 2048)
    s.m_bad_blk_mark_offset = offset;
  else
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, "Invalid setting for \"BB Marker Offset\"");
}
