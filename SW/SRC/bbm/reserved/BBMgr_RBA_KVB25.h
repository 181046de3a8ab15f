// RBA table scheme with fixed positions: user area from block 0, two table
// copies in the eight blocks above it, the reserved area in the last 64
// blocks; the table page big-endian with the GF(2^14) sector code.
#pragma once
#include "bbm/reserved/RbaTableModel.h"

class BBMgrRBAKVB25 : public RbaTableModel {
 public:
  using RbaTableModel::RbaTableModel;
  ~BBMgrRBAKVB25() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  // The positions of a device `scale` times 2048 blocks.
  void SetPositions(u32 scale);
  const RbaRules& Rules() const override;
  u32 ProgBlocks() const override { return m_usUBABlocks + 2; }
  void DeselectedRange(u32& from, u32& to) const override;
  u32 MustReplaceBelow() const override { return m_usBBTBlock; }
  bool PageLayoutFits() const override { return SectorCodeFits(); }
  void SpareCode(unsigned char* page) override;
};
