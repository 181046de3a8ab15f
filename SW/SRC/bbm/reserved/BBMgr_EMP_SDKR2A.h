// EMP file system for SDKR2A: plain skipping with the last m_blk_bad_max blocks
// kept out of the image; blocks 0 (MBBS) and 1 (IFBS) must be good on every
// socket. The scan examines spare bus words 0, 1 and 5.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_EMP_SDKR2A : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return PlainSkipBlocks(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_EMP_SDKR2A() override;

  static constexpr u32 kMarkEntries = 7;
  HostMem<u16> m_pSpecialBBmark;
};
