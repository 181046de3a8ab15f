// RBA table scheme with the table in block 0: user area from block 1, reserved
// area from block 960, a little-endian table page in 528-byte units, each unit
// with a Reed-Solomon code over GF(2^10).
#pragma once
#include "bbm/reserved/RbaTableModel.h"

class BBMgrRBAKVB14 : public RbaTableModel {
 public:
  using RbaTableModel::RbaTableModel;
  ~BBMgrRBAKVB14() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

  // The ten code bytes of one unit: 512 data bytes and the first six spare
  // bytes in, code at spare bytes 6 to 15.
  static void Calculate_ECC(const unsigned char* data, unsigned char* spare);

 protected:
  const RbaRules& Rules() const override;
  u32 ProgBlocks() const override { return m_usUBABlocks + 1; }
  void DeselectedRange(u32& from, u32& to) const override;
  // Logical v on block v: the user area is blocks 1 to 959 and the reserved
  // area from 960 holds replacements only.
  u32 MapBase() const override { return 0; }
  u32 CountedBelow() const override { return m_usRBAStart; }
  bool PageLayoutFits() const override;
  int ListChecks() override { return CheckBadBlockLists(false); }
  void LayStream(unsigned char* page) override;
  void SpareCode(unsigned char* page) override;

 private:
  bool m_width_checked = false;
};
