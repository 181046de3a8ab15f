// Three partitions at fixed physical blocks (boot code from 0, tokens, OS
// image), bad blocks skipped inside each partition only. The boot-code and
// tokens partitions end in reserve blocks that are taken out of the program
// selection and map to the highest block good on all sockets.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/partition/PartitionRefusal.h"

class BBMgr_ZarnMP : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_ZarnMP() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;

  u32 m_dwBootCodeMaxBB = 0;
  u32 m_dwTokensMaxBB = 0;
  u32 m_dwTokensPhyStartBlock = 0;
  u32 m_dwOSImagePhyStartBlock = 0;

 private:
  bool IsReserveBlock(u32 blk) const;
  // Event log and socket failure of a partition with too many bad blocks; false
  // when no socket is left.
  bool PartitionFail(const char* fmt, u32 count, int dut);
  // The first setting or layout Initialize refused: every socket fails with
  // it at power-up.
  partition_refusal::Refusal m_refusal;
};
