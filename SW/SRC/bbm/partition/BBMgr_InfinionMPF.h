// The partition model on "IMP Partition N ..." settings with a fixed 55-entry
// special-mark list (spare bytes 0, 52 and 53), reported on large pages only.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_InfinionMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_InfinionMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Small pages keep the engine's default mark test.
  bool HasSpecialBBmark() override { return m_page_size > 512 && m_pSpecialBBmark; }

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
