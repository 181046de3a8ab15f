#include "bbm/imx/BBMgr_GMPF_NFC_IMX6_BBT.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC IMX6 BBT", 0x146, "..\\BBMgr_GMPF_NFC_IMX6_BBT",
                    &BBMgr_GMPF_NFC_IMX6_BBT::Construct)

namespace {
u32 once_imx6 = 0;
u32 programming_imx6 = 0;

const ImxVariant kImx = {.class_name = "BBMgr_GMPF_NFC_IMX6_BBT",
                         .banner = "BBMgr_IMX6/iMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
                         .dtor_line = "IMX6 dtor %x",
                         .form = imx_boot::kImx28Form,
                         .start_page = true,
                         .check_every_fcb = true,
                         .attributes = false,
                         .once = &once_imx6,
                         .programming = &programming_imx6,
                         .query_above = 2,
                         .entry_above = 1};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_NFC_IMX6_BBT", .file = kSchemeFile};
}  // namespace

BBMgr_GMPF_NFC_IMX6_BBT::~BBMgr_GMPF_NFC_IMX6_BBT() {}
BadBlockMgr* BBMgr_GMPF_NFC_IMX6_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_NFC_IMX6_BBT>(p); }
void BBMgr_GMPF_NFC_IMX6_BBT::AfterPlacement() {
  BBMgr_GMPF_NFC_IMX28_BBT::AfterPlacement();
  m_flashapi_p->EvtLogWrite("GMPF_NFC_IMX6_BBT: ctor ");
}
const TemplateVariant& BBMgr_GMPF_NFC_IMX6_BBT::Var() const { return kVariant; }
const ImxVariant& BBMgr_GMPF_NFC_IMX6_BBT::Imx() const { return kImx; }
