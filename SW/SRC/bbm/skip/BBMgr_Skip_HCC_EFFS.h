// Plain skipping; the last page of logical block 0 carries, per socket, the
// file system's bad-block page: signatures, CRC, the list and a position-sum.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_HCC_EFFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  int BadBlocksReadNotify() override;

  u32 m_dwRawPageBytes = 0;
  HostMem<unsigned char> m_pPageBuf[4];

 private:
  void BuildPage(int dut, u32 n);
  const char* m_refusal = nullptr;
};
