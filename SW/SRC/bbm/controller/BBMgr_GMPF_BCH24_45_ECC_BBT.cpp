#include "bbm/controller/BBMgr_GMPF_BCH24_45_ECC_BBT.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC BBT ECC", 0x130, "..\\BBMgr_GMPF_BCH24_45_ECC_BBT",
                    &BBMgr_GMPF_BCH24_45_ECC_BBT::Construct)

namespace {
// Signature at spare bytes 11..14 of a 2048 + 64-byte page; the image's 16-bit
// words are in the module's order when the host's option 8 says so.
const TemplateVariant::Writer kWriter = {.sig_pos = 2059, .swap = TemplateVariant::Writer::kSwapUnlessOption8};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_BCH24_45_ECC_BBT", .file = kSchemeFile, .writer = &kWriter};
}  // namespace

BBMgr_GMPF_BCH24_45_ECC_BBT::~BBMgr_GMPF_BCH24_45_ECC_BBT() { ose::dbgprintf("BBMgr_GMPF_BCH24_45_ECC_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_BCH24_45_ECC_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_BCH24_45_ECC_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_BCH24_45_ECC_BBT::Var() const { return kVariant; }
