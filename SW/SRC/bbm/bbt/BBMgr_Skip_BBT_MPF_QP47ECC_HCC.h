// The NAND-tools table scheme for a target whose page code comes with the image
// and whose file system is JFFS2: uncoded table pages signed in the spare area
// of page 0, every block programmed (a clean marker in page 0 where no image
// data goes), the reserve blocks mapped onto the blocks after each partition's
// data, page 0 of the top four blocks read back, no boot-loader check.
// Class chain: BBMgr_Skip_BBT_MPF_QP47ECC_HCC : BBMgr_Skip_BBT_MPF_BCH18_STM :
// MPFModelOn<BBMgr_Skip> : BBMgr_Skip : SkipScheme : BadBlockMgr.
#pragma once
#include "bbm/bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

class BBMgr_Skip_BBT_MPF_QP47ECC_HCC : public BBMgr_Skip_BBT_MPF_BCH18_STM {
 public:
  using BBMgr_Skip_BBT_MPF_BCH18_STM::BBMgr_Skip_BBT_MPF_BCH18_STM;
  ~BBMgr_Skip_BBT_MPF_QP47ECC_HCC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Options kOptions;
  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  const Options& Opt() const override { return kOptions; }
};
