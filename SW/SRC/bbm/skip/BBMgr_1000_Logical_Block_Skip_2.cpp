#include "bbm/skip/BBMgr_1000_Logical_Block_Skip_2.h"

#include "ose.h"

BBM_REGISTER_SCHEME("1000 Logical Block Skip 2.0", 0x36, "..\\BBMgr_1000_Logical_Block_Skip_2",
                    &BBMgr_2_1000_LogBlock_Skip::Construct)

BBMgr_2_1000_LogBlock_Skip::~BBMgr_2_1000_LogBlock_Skip() { ose::dbgprintf("BBMgr_2_1000_LogBlock_Skip: dtor\n"); }

BadBlockMgr* BBMgr_2_1000_LogBlock_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_2_1000_LogBlock_Skip>(params);
}

void BBMgr_2_1000_LogBlock_Skip::Initialize() {
  CountZones();
  ZoneSkip::Initialize();
}

const char* BBMgr_2_1000_LogBlock_Skip::File() const { return kSchemeFile; }

u32 BBMgr_2_1000_LogBlock_Skip::NumBlocksProgGet() {
  const u32 n = m_dev_blocks - 24u * m_zone_cnt;
  return m_img_blocks < n ? m_img_blocks : n;
}

u32 BBMgr_2_1000_LogBlock_Skip::ZoneStart(u32 blk, u32* zone) const {
  const u32 z = blk / kZoneLogical;
  *zone = z;
  return blk + 24 * z;
}
