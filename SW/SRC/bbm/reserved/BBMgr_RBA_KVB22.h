// The KVB25 layout at the positions of a 4096-block device.
#pragma once
#include "bbm/reserved/BBMgr_RBA_KVB25.h"

class BBMgrRBAKVB22 : public BBMgrRBAKVB25 {
 public:
  using BBMgrRBAKVB25::BBMgrRBAKVB25;
  ~BBMgrRBAKVB22() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const RbaRules& Rules() const override;
};
