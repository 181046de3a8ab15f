// Plain skipping with a special bad-block-mark list of 32 spare words built
// from "Bad Block Marker Offset" and "Bad Block Mark Masks".
#pragma once
#include "bbm/HostMem.h"
#include "bbm/SkipScheme.h"

class BBMgr_Skip_BBMark : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_BBMark() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  static constexpr u32 kEntries = 32;
  HostMem<u16> m_pSpecialBBmark;

 protected:
  const char* File() const override;
};
