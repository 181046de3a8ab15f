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

 protected:
  // The skip walk's error 40 carries this scheme's file text.
  const char* File() const override;
};
