// Plain skipping for the Durmaven navigation target; the scan examines spare
// byte 5 only.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_Durmaven_Nav_Skip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Durmaven_Nav_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return PlainSkipBlocks(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  static constexpr u32 kEntries = 64;
  HostMem<u16> m_pSpecialBBmark;
};
