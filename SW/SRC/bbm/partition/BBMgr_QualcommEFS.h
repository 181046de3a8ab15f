// A code partition on the first good blocks and a file-system region from a
// fixed device block; a socket whose file-system start block is bad, or whose
// bad blocks below it outgrow the padding, fails.
#pragma once
#include "bbm/partition/EfsLayout.h"

class BBMgr_QualcommEFS : public EfsLayout {
 public:
  using EfsLayout::EfsLayout;
  ~BBMgr_QualcommEFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BadBlocksReadNotify() override;

 protected:
  const char* File() const override;
};
