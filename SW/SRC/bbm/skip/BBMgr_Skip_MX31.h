// i.MX31 boot from NAND: skipping with the boot structure on the four highest
// good blocks, its first eight pages patched per socket and re-coded with the
// controller's Hamming codes.
#pragma once
#include "bbm/skip/ImxBootSkip.h"

class BBMgr_Skip_MX31 : public ImxBootSkip {
 public:
  using ImxBootSkip::ImxBootSkip;
  ~BBMgr_Skip_MX31() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // Pages of the boot structure each socket receives.
  static constexpr u32 kBootPages = 8;

 protected:
  const Layout& Boot() const override { return m_layout; }
  const char* OwnFile() const override;
  void PatchCodes(int dut, u8* copy) override;

 private:
  Layout m_layout{.area_bytes = 0, .entry_shift = 16};
};
