// Plain skipping with logical block 0 always in physical block 0; a socket
// whose block 0 is bad fails at power-up.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_SKIP_OMAP4QT4100 : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_SKIP_OMAP4QT4100() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  using BBMgr_Skip::BlockNumTranslate;
  int BlockNumTranslate(u32 blk, u32* phys, u32 start) override;

 protected:
  // The skip walk's error 40 carries this scheme's file text.
  const char* File() const override;
};
