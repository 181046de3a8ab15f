// Plain skipping under the Monahans name: no code and no table are written.
#pragma once
#include "bbm/SkipScheme.h"

class BBMgr_Skip_Monahans_ECC : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_Monahans_ECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const char* File() const override;
};
