#include "bbm/imx/BBMgr_Skip_DBBT_MPF_BCH8_iMX6.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip DBBT MPF BCH8 iMX6", 0x145, "..\\BBMgr_Skip_DBBT_MPF_BCH8_iMX6",
                    &BBMgr_Skip_DBBT_MPF_BCH8_iMX6::Construct)

namespace {
// The object's own once and programming; the read-back lines from debug level 1.
const ImxVariant kImx = {.class_name = "BBMgr_Skip_DBBT_MPF_BCH8_iMX6",
                         .banner = "BBMgr_IMX28_BBT built on %s %s - FW Blk:%d FCB:%x DBBT:%x %x %d %d dbg:%d",
                         .dtor_line = "IMX28 dtor %x",
                         .form = imx_boot::kImx6Form,
                         .start_page = false,
                         .check_every_fcb = false,
                         .attributes = true,
                         .once = nullptr,
                         .programming = nullptr,
                         .query_above = 0,
                         .entry_above = 0};
const TemplateVariant kVariant = {.class_name = "BBMgr_Skip_DBBT_MPF_BCH8_iMX6", .file = kSchemeFile};
}  // namespace

BBMgr_Skip_DBBT_MPF_BCH8_iMX6::~BBMgr_Skip_DBBT_MPF_BCH8_iMX6() {}
BadBlockMgr* BBMgr_Skip_DBBT_MPF_BCH8_iMX6::Construct(BB_SCHEME_PARAMS* p) {
  return PlaceScheme<BBMgr_Skip_DBBT_MPF_BCH8_iMX6>(p);
}
const TemplateVariant& BBMgr_Skip_DBBT_MPF_BCH8_iMX6::Var() const { return kVariant; }
const ImxVariant& BBMgr_Skip_DBBT_MPF_BCH8_iMX6::Imx() const { return kImx; }
