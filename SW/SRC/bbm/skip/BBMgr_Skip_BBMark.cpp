#include "bbm/skip/BBMgr_Skip_BBMark.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip_BBMark";
const char kOffsetSetting[] = "Bad Block Marker Offset";
}  // namespace

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() {
  ose::dbgprintf("BBMgr_Skip_BBMark: dtor\n");
  // The list is host memory: it goes back with the scheme.
  if (m_pSpecialBBmark) m_flashapi_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

BadBlockMgr* BBMgr_Skip_BBMark::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_BBMark>(params); }

void BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  if (m_pSpecialBBmark) return;
  m_pSpecialBBmark = mark_list::AllocList(m_flashapi_p, kEntries);
  // Absent, the offset names word 0, which carries the code anyway.
  u32 off = 0, masks = 0;
  if (!SFValueGetPrivate(kOffsetSetting, &off, __LINE__, kFile)) off = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Mark Masks", &masks)) masks = 0;
  if (!m_pSpecialBBmark) return;
  // The offset indexes the 32-entry list: a value outside it is refused.
  bool off_ok = off < kEntries;
  if (!off_ok) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", kOffsetSetting);
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, msg);
  }
  u16* list = m_pSpecialBBmark;
  if (m_dev_word_size == 1) {
    list[0] = SPECIAL_BBMARK_LOW_GOOD;
    for (u32 k = 1; k <= 4; ++k) list[k] = SPECIAL_BBMARK_SKIP;
    list[5] = SPECIAL_BBMARK_LOW_GOOD;
    if (off_ok) list[off] = SPECIAL_BBMARK_LOW_GOOD;
  } else if (m_dev_word_size == 2) {
    u16 code = SPECIAL_BBMARK_SKIP;
    if (masks == 0) code = SPECIAL_BBMARK_WORD_GOOD;
    if (masks == 1) code = SPECIAL_BBMARK_LOW_GOOD;
    if (masks == 2) code = SPECIAL_BBMARK_HIGH_GOOD;
    if (code != SPECIAL_BBMARK_SKIP) {
      list[0] = list[5] = code;
      if (off_ok) list[off] = code;
    }
    for (u32 k = 1; k <= 4; ++k) list[k] = SPECIAL_BBMARK_SKIP;
  } else {
    mark_list::RaiseWidthError(kFile, __LINE__);
    return;
  }
  list[kEntries - 1] = SPECIAL_BBMARK_END;
}

u32 BBMgr_Skip_BBMark::NumBlocksProgGet() { return skip_common::ProgBlocks(*this); }

int BBMgr_Skip_BBMark::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  u64 walked[4];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, start);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

BBM_REGISTER_SCHEME("Skip with Specail Bad Block Mark", 0x3C, "..\\BBMgr_Skip_BBMark", &BBMgr_Skip_BBMark::Construct)
