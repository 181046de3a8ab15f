// Plain skipping that leaves pages 4 to 9, 126 and 127 of logical block 0
// unprogrammed (and unverified) on every socket.
#pragma once
#include "bbm/skip/SkipOnMgr.h"

namespace skipfiles {
inline constexpr char kMLC2[] = "..\\BBMgr_Skip_MLC2";
}

class BBMgr_Skip_MLC2 : public SkipOnMgr<skipfiles::kMLC2> {
 public:
  using SkipOnMgr::SkipOnMgr;
  ~BBMgr_Skip_MLC2() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The page rule of this scheme, shared by the two identifiers that behave alike.
  static int PageRule(BadBlockMgr* m, u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                      ImagePageInfo& info);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
};
