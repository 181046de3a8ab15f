// The generic partition model under an identifier of its own: every operation,
// its texts and its destructor are BBMgr_GenericMPF's.
#pragma once
#include "bbm/BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
 public:
  using BBMgr_GenericMPF::BBMgr_GenericMPF;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
