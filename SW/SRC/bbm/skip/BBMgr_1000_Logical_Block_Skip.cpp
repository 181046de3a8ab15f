#include "bbm/skip/BBMgr_1000_Logical_Block_Skip.h"

#include "bbm/MarkOffsetRule.h"
#include "ose.h"

BBM_REGISTER_SCHEME("1000 Logical Block Skip", 0x15, "..\\BBMgr_1000_Logical_Block_Skip",
                    &BBMgr_1000_Logical_Block_Skip::Construct)

BBMgr_1000_Logical_Block_Skip::~BBMgr_1000_Logical_Block_Skip() {
  ose::dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n");
}

BadBlockMgr* BBMgr_1000_Logical_Block_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_1000_Logical_Block_Skip>(params);
}

void BBMgr_1000_Logical_Block_Skip::AfterPlacement() {
  CountZones();
  ApplyMarkOffsetRule(*this, 53, kSchemeFile);
}

const char* BBMgr_1000_Logical_Block_Skip::File() const { return kSchemeFile; }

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
