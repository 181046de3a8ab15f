// Plain skipping limited to a private area of "Blocks of Private Area" blocks.
#pragma once
#include "bbm/SkipScheme.h"

class BBMgr_Skip_PRA : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_PRA() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  u32 NumBlocksProgGet() override;

  u32 m_private_area_blocks = 33;

 protected:
  const char* File() const override;
};
