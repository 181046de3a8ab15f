// Monahans reserved-block scheme: bad blocks replaced from the top blocks,
// the NR table page with the six-byte Monahans code when "Spare area" is on.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Monahans : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Monahans() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const char* File() const override;
};
