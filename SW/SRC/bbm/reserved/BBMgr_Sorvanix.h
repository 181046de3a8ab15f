// SORVANG scheme: a reserved area of 20 blocks per 1024 below the last two
// blocks, which hold the table copies; a 16-bit little-endian table with the
// inverted three-byte Hamming code at spare bytes 6 to 8.
#pragma once
#include "bbm/reserved/RbaTableModel.h"

class BBMgrSORVANG : public RbaTableModel {
 public:
  using RbaTableModel::RbaTableModel;
  ~BBMgrSORVANG() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const RbaRules& Rules() const override;
  u32 ProgBlocks() const override { return m_dev_blocks; }
  void DeselectedRange(u32& from, u32& to) const override;
  u32 RedirectBelow() const override { return m_usRBAStart + 1; }
  u32 MustReplaceBelow() const override { return m_usRBAStart; }
  u32 LowestReplacement() const override { return m_usRBAStart + 1; }
  u32 PairsBelow() const override { return m_usBBTBlock; }
  u32 WalkTop() const override { return m_dev_blocks - 3; }
  bool PageLayoutFits() const override;
  void SpareCode(unsigned char* page) override;
};
