// i.MX6 boot: the i.MX28 scheme with the FCB checked in every FCB block and
// the DBBT pages placed by "iMX DBBT Starting Page #".
#pragma once
#include "bbm/imx/BBMgr_GMPF_NFC_IMX28_BBT.h"

class BBMgr_GMPF_NFC_IMX6_BBT : public BBMgr_GMPF_NFC_IMX28_BBT {
 public:
  using BBMgr_GMPF_NFC_IMX28_BBT::BBMgr_GMPF_NFC_IMX28_BBT;
  ~BBMgr_GMPF_NFC_IMX6_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

 protected:
  const TemplateVariant& Var() const override;
  const ImxVariant& Imx() const override;
};
