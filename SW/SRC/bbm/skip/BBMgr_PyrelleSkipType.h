// A boot part of four image blocks in a boot partition of eight blocks, then a
// file-system part from block 8 to the device end; each partition skips its
// own bad blocks.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_PyrelleSkipType : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_PyrelleSkipType() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;

  u32 m_dwDevicePartitionStartBlock[2] = {};
  u32 m_dwDevicePartitionEndBlock[2] = {};
  u32 m_dwPartitionLength[2] = {};
  u32 m_dwPartitionMaxBad[2] = {};
  u32 m_BadBlksInPartition[4][2] = {};
  HostMem<u32> m_dwBlockMap[4];

 protected:
  const char* File() const override;

 private:
  void Refuse(u32 code, int line, const char* reason);
  const char* m_refusal = nullptr;
};
