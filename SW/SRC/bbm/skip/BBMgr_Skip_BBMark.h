// Plain skipping with a special bad-block-mark list of 32 spare words built
// from "Bad Block Marker Offset" and "Bad Block Mark Masks".
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_Skip_BBMark : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Skip_BBMark() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start);

  static constexpr u32 kEntries = 32;
  u16* m_pSpecialBBmark = nullptr;
};
