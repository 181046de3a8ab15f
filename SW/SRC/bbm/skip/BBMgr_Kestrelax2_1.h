// Region scheme with four or five language regions (setting) ending at the
// device end.
#pragma once
#include "bbm/skip/Kestrelax2Regions.h"

class BBMgr_Kestrelax2_1 : public Kestrelax2Regions {
 public:
  using Kestrelax2Regions::Kestrelax2Regions;
  ~BBMgr_Kestrelax2_1() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  u32 m_language_cnt = 0;

 protected:
  const char* OwnFile() const override;
  bool ReadSettings() override;
  void BuildPlan(Plan& p) const override;
};
