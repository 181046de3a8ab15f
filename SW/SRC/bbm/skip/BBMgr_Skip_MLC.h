// Plain skipping that leaves pages 2 to 5, 126 and 127 of logical block 0
// unprogrammed (and unverified) on every socket.
#pragma once
#include "bbm/skip/SkipOnMgr.h"

namespace skipfiles {
inline constexpr char kMLC[] = "..\\BBMgr_Skip_MLC";
}

class BBMgr_Skip_MLC : public SkipOnMgr<skipfiles::kMLC> {
 public:
  using SkipOnMgr::SkipOnMgr;
  ~BBMgr_Skip_MLC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The default page, common to all sockets, or none when logical block 0's
  // page is one of `pages`; shared with the other fixed-page MLC schemes.
  static int FixedPageSkip(BadBlockMgr* m, u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                           ImagePageInfo& info, const u32* pages, u32 n);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
};
