// The Qualcomm partition scheme with trace lines only; it computes no code.
#pragma once
#include "bbm/BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  using BBMgr_QualcommMPF::BBMgr_QualcommMPF;
  ~BBMgr_QMP_BRCM_ECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  void Initialize() override;
};
