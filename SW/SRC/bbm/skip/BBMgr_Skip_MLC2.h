// Plain skipping that leaves pages 4 to 9, 126 and 127 of logical block 0
// unprogrammed (and unverified) on every socket.
#pragma once
#include "bbm/SkipScheme.h"

class BBMgr_Skip_MLC2 : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_MLC2() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

 protected:
  const char* File() const override;
};
