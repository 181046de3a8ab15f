// Region scheme with three fixed language regions ending 330 blocks before
// the device end.
#pragma once
#include "bbm/skip/Kestrelax2Regions.h"

class BBMgr_Kestrelax2 : public Kestrelax2Regions {
 public:
  using Kestrelax2Regions::Kestrelax2Regions;
  ~BBMgr_Kestrelax2() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const char* OwnFile() const override;
  void BuildPlan(Plan& p) const override;
};
