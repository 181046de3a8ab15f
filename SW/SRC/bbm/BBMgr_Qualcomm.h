// Plain skipping under the Qualcomm identifier; the common base of the
// partition schemes.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Qualcomm() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void NewImageDataNotify() override;
};
