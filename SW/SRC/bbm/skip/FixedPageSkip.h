// The page rule of the MLC page-skip schemes: the default page, common to all
// sockets, or none when logical block 0's page is one of a fixed set.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace fixed_pages {

struct PageSet {
  const u32* pages;
  u32 n;
};

// Pages 4 to 9, 126 and 127: the set the MLC2 identifiers share.
extern const PageSet kMlc2Pages;

// Run k of the set's pages (consecutive pages of logical block 0 within the
// block) as a range the scheme leaves empty by design; false past the last.
bool LeftOut(const BadBlockMgr& s, const PageSet& set, u32 k, BadBlockMgr::ImageLeftOut* out);

int SkipFixedPages(BadBlockMgr& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4],
                   ImagePageInfo& info, const PageSet& set);

}  // namespace fixed_pages
