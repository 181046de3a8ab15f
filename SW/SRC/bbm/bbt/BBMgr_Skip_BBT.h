// Plain skipping, with logical block 0 replaced on every socket by a map: the
// physical block of each logical block as a 16-bit number, most significant
// byte first, 2048 entries per page of 4096 main bytes.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_BBT() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

 protected:
  const char* File() const override;

 private:
  void BuildPage(int dut, u32 page);

  u16 m_wSpecialEndBlock = 0;
  HostMem<u8> m_pBlockMap16[4];
  HostMem<u8> m_pPageBuf[4];
  u32 m_dwMapEntries = 0;
  const char* m_refusal = nullptr;
};
