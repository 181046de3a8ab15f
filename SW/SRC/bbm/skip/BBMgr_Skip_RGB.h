// Plain skipping that refuses a device with a bad block in the user's
// required-good area: such a socket fails as the block is reported. Gives the
// scan a mark-code list that tests spare byte 5 of a large page.
#pragma once
#include "bbm/HostMem.h"
#include "bbm/SkipScheme.h"

class BBMgr_Skip_RGB : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_RGB() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int ReportBadBlock(u16 dut_mask, u32 blk) override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  u32 m_protected_blk_start = 0;
  u32 m_protected_blk_size = 0;
  HostMem<u16> m_pSpecialBBmark;

 protected:
  const char* File() const override;
};
