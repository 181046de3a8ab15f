#include "bbm/skip/BBMgr_1000_Logical_Block_Skip.h"

#include "LM_Phapi.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_1000_Logical_Block_Skip";
}

BBMgr_1000_Logical_Block_Skip::~BBMgr_1000_Logical_Block_Skip() {
  ose::dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n");
}

BadBlockMgr* BBMgr_1000_Logical_Block_Skip::Construct(BB_SCHEME_PARAMS* params) {
  auto* s = static_cast<BBMgr_1000_Logical_Block_Skip*>(PlaceScheme<BBMgr_1000_Logical_Block_Skip>(params));
  if (!s) return s;
  s->CountZones();
  u32 v = 0;
  if (params->flashapi_p->SFValueGet("Bad Block Marker Offset", &v) && v == 1) {
    if (s->m_page_size == 2048)
      s->m_bad_blk_mark_offset = 53;
    else
      LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Invalid setting for \"BB Marker Offset\"");
  }
  return s;
}

const char* BBMgr_1000_Logical_Block_Skip::File() const { return kFile; }

u32 BBMgr_1000_Logical_Block_Skip::NumBlocksProgGet() {
  const u32 n = m_dev_blocks - 24u * m_zone_cnt + 1;
  return m_img_blocks < n ? m_img_blocks : n;
}

u32 BBMgr_1000_Logical_Block_Skip::ZoneStart(u32 blk, u32* zone) const {
  // Logical block 0, then 1000 per zone: 1000z + 1 starts at 1024z.
  const u32 z = blk == 0 ? 0 : (blk - 1) / kZoneLogical;
  *zone = z;
  return z == 0 ? blk : blk + 24 * z - 1;
}

BBM_REGISTER_SCHEME("1000 Logical Block Skip", 0x15, "..\\BBMgr_1000_Logical_Block_Skip",
                    &BBMgr_1000_Logical_Block_Skip::Construct)
