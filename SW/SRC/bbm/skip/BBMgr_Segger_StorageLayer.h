// Plain skipping for images of the storage layer on 2048-byte pages: every
// page of logical block 0 carries the layer's own 256-byte codes in its spare
// area; the other blocks are programmed with on-chip error correction.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Segger_StorageLayer : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Segger_StorageLayer() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int blk) override { return blk == 0 ? 0 : 0xF; }

  HostMem<unsigned char> m_pPageBuf[4];  // only the first is used

 private:
  const char* m_refusal = nullptr;
};
