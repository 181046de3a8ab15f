// RBA table scheme for BCM devices: a reserved area of 32 blocks per 1024, the
// table copies 16 (or 32) blocks below it and just below it, each reserved
// block consumed counted, the GF(2^13) sector code.
#pragma once
#include "bbm/reserved/RbaTableModel.h"

class BBMgrRBA4BCM : public RbaTableModel {
 public:
  using RbaTableModel::RbaTableModel;
  ~BBMgrRBA4BCM() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const RbaRules& Rules() const override;
  u32 ProgBlocks() const override { return m_usUBABlocks + 2; }
  void DeselectedRange(u32& from, u32& to) const override;
  u32 RedirectBelow() const override { return m_usBBTBlock + 1; }
  u32 MustReplaceBelow() const override { return m_usBBTBlock; }
  u32 LowestReplacement() const override { return m_usRBAStart + 1; }
  u32 PairsBelow() const override { return m_usBBTBlock; }
  bool PageLayoutFits() const override { return SectorCodeFits(); }
  void SpareCode(unsigned char* page) override;
};
