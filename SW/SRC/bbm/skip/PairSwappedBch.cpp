#include "bbm/skip/PairSwappedBch.h"

namespace ecc {

void FeedPairSwappedInverted(const BchEncoder& code, BchRegister& r, const u8* msg, size_t len) {
  u8 chunk[256];
  size_t done = 0;
  while (done + 1 < len) {
    size_t n = 0;
    for (; n + 1 < sizeof chunk && done + 1 < len; n += 2, done += 2) {
      chunk[n] = msg[done + 1];
      chunk[n + 1] = msg[done];
    }
    code.Feed(r, chunk, n, BitOrder::kMsbFirst, 0xFF);
  }
  if (done < len) code.Feed(r, msg + done, 1, BitOrder::kMsbFirst, 0xFF);
}

}  // namespace ecc
