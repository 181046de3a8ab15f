// The ICERA boot-area layout for controllers with a 4-bit BCH code per
// fragment; the header page also names the last block of the fourth copy.
#pragma once
#include "bbm/bbt/BBMgr_ICERA.h"

class BBMgr_ICERA_4bitECC : public BBMgr_ICERA {
 public:
  using BBMgr_ICERA::BBMgr_ICERA;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement() { m_opt = &kFourBit; }

 private:
  static const Options kFourBit;
};
