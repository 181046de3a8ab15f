#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_BCH4.h"

#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF BCH4", 0x135, "..\\BBMgr_Skip_ZV_BBT_MPF_BCH4",
                    &BBMgr_Skip_ZV_BBT_MPF_BCH4::Construct)

namespace {
const ZVVariant kVariant = {
    .mpf = {.file = kSchemeFile}, .selects_tables = false, .pages_served = 0, .reads_back = false};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_BCH4::~BBMgr_Skip_ZV_BBT_MPF_BCH4() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_BCH4: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_BCH4::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_BCH4>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_BCH4::ZVVar() const { return kVariant; }

void BBMgr_Skip_ZV_BBT_MPF_BCH4::nand_calculate_ecc_BRCM_bch(const unsigned char* data, unsigned char* parity,
                                                             int m, int n, int k, int t, int len, int count) {
  ::nand_calculate_ecc_BRCM_bch(data, parity, m, n, k, t, len, count);
}

void BBMgr_Skip_ZV_BBT_MPF_BCH4::GenEccReConstruct(unsigned char* page) {
  ::GenEccReConstruct(page, m_mainarea_sz_bytes);
}
