#include "bbm/controller/BBMgr_GMPF_BCH24_45_ECC_BBT.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC BBT ECC", 0x130, "..\\BBMgr_GMPF_BCH24_45_ECC_BBT",
                    &BBMgr_GMPF_BCH24_45_ECC_BBT::Construct)

namespace {
// Signature at spare bytes 11..14 of a 2048 + 64-byte page; the image's 16-bit
// words are in the module's order when the host's option 8 says so.
const TemplateVariant::Writer kWriter = {2059, 0, two_bit_table::kStraight,
                                         TemplateVariant::Writer::kSwapUnlessOption8, nullptr};
const TemplateVariant kVariant = {"BBMgr_GMPF_BCH24_45_ECC_BBT", kSchemeFile, &kWriter, nullptr, 0};
}  // namespace

BBMgr_GMPF_BCH24_45_ECC_BBT::~BBMgr_GMPF_BCH24_45_ECC_BBT() { ose::dbgprintf("BBMgr_GMPF_BCH24_45_ECC_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_BCH24_45_ECC_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_BCH24_45_ECC_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_BCH24_45_ECC_BBT::Var() const { return kVariant; }
