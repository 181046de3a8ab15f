// Plain skipping under the BCH24-EC identity; the image carries its own codes.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_BCH24EC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
