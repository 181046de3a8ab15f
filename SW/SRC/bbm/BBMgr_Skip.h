// Plain skipping: logical blocks go to the good blocks of each socket in
// ascending order. Base of most skip-style and partition schemes.
#pragma once
#include "bbm/SkipScheme.h"

class BBMgr_Skip : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  // Derived schemes keep this file text for the walk's error 40.
  const char* File() const override;
};
