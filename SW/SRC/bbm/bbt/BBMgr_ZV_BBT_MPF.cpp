#include "bbm/bbt/BBMgr_ZV_BBT_MPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip_ZV_BBT_MPF", 0xF4, "..\\BBMgr_Skip_ZV_BBT_MPF", &BBMgr_ZV_BBT_MPF::Construct)

namespace {
const ZVVariant kVariant = {.mpf = {.file = kSchemeFile, .announce = MPFVariant::ANNOUNCE_ALL},
                            .hardware_ecc = true,
                            .format = zv::kFormatV1,
                            .page_size_check = false,
                            .map_memory_text = false,
                            .pages_served = 2,
                            .reads_back = false};
}  // namespace

BBMgr_ZV_BBT_MPF::~BBMgr_ZV_BBT_MPF() { ose::dbgprintf("BBMgr_ZV_BBT_MPF: dtor\n"); }

BadBlockMgr* BBMgr_ZV_BBT_MPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ZV_BBT_MPF>(params); }

const ZVVariant& BBMgr_ZV_BBT_MPF::ZVVar() const { return kVariant; }

void BBMgr_ZV_BBT_MPF::NAND_m_Ecc1Calculate(u32* data, u16* code, u32 length) {
  zv::NAND_m_Ecc1Calculate(reinterpret_cast<const u8*>(data), code, length);
}
