// MTK RFN/TB4/DU7: the shared RFN layout with one ex-header record per socket,
// built once after the mapping.
#pragma once
#include "bbm/mediatek/MTKRfnModel.h"

class BBMgr_MTK_RFN : public MTKRfnModel {
 public:
  using MTKRfnModel::MTKRfnModel;
  ~BBMgr_MTK_RFN() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const char* File() const override;
};
