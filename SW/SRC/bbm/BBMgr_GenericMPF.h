// Multiple partitions from the "QMP Partition N ..." settings, every block
// announced off and the partitions' image blocks on; a fixed 7-entry
// special-mark list used on small pages only.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_GenericMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_GenericMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool HasSpecialBBmark() override { return m_page_size <= 512; }

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterBaseInitialize() override;
};
