// The kit's stand-in board behind the host-service wrapper's register reads.
#pragma once
#include "SchemeKit.h"

namespace schemekit {
simhost::BoardLink* KitBoardLink();
// The host whose socket states the socket register shows.
void KitBoardAttach(KitHost* host);
void KitBoardDetach(KitHost* host);
}  // namespace schemekit
