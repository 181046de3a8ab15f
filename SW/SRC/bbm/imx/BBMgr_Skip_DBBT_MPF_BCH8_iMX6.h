// i.MX6 DBBT: the i.MX28 scheme writing the DBBT in the i.MX6 form, with a
// required "QMP Partition N Attribute" per partition.
#pragma once
#include "bbm/imx/BBMgr_GMPF_NFC_IMX28_BBT.h"

class BBMgr_Skip_DBBT_MPF_BCH8_iMX6 : public BBMgr_GMPF_NFC_IMX28_BBT {
 public:
  using BBMgr_GMPF_NFC_IMX28_BBT::BBMgr_GMPF_NFC_IMX28_BBT;
  ~BBMgr_Skip_DBBT_MPF_BCH8_iMX6() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const TemplateVariant& Var() const override;
  const ImxVariant& Imx() const override;
};
