// Identity placement that leaves a block unprogrammed on the sockets where it
// is bad; block 0 is programmed everywhere.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_None_IgnoreBB : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_None_IgnoreBB() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The mark-offset rule (word 48), reported under this scheme's file.
  void AfterPlacement();

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // Whether blk is left unprogrammed on DUT dut (listed bad there).
  static bool Dropped(const BadBlockMgr& s, u32 blk, int dut);

  // Per DUT, m_dev_blocks entries: b when block b is usable there, 0 when listed bad.
  HostMem<u32> m_pBlockMap[4];
};
