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
  // The block logical 959 lands on (960) needs a replacement like the user
  // blocks, and no replacement may be that block.
  u32 RedirectBelow() const override { return m_usRBAStart + 1; }
  u32 LowestReplacement() const override { return m_usRBAStart + 1; }
  u32 PairsBelow() const override { return m_usRBAStart + 1; }
  u32 CountedBelow() const override { return m_usRBAStart + 1; }
  bool PageLayoutFits() const override;
  int ListChecks() override { return CheckBadBlockLists(false); }
  void LayStream(unsigned char* page) override;
  void SpareCode(unsigned char* page) override;

 private:
  bool m_width_checked = false;
};
