#include "bbm/replacement/AdiXsrGetECC.h"

#include "bbm/Hamming.h"

namespace adi_xsr {

void GetECC(const u8* data, u8* ecc, u32 word_size) {
  const ecc::HammingSums s = ecc::HammingSum(data, 512);
  // A bit's word index is its byte index less the low byte-address bits that
  // lie inside the word; those bits are the high bits of its position there.
  const u32 lanes = word_size == 2 ? 1 : 2;  // byte-address bits inside a word
  const auto w = [&](u32 k) { return ecc::LinePair(s, k + lanes); };
  const auto c = [&](u32 k) { return k < 3 ? ecc::ColumnPair(s, k) : ecc::LinePair(s, k - 3); };
  u32 bytes[3];
  if (lanes == 2) {
    bytes[0] = w(3) << 6 | w(2) << 4 | w(1) << 2 | w(0);
    bytes[1] = c(0) << 6 | w(6) << 4 | w(5) << 2 | w(4);
    bytes[2] = c(4) << 6 | c(3) << 4 | c(2) << 2 | c(1);
  } else {
    bytes[0] = w(5) << 6 | w(4) << 4 | w(3) << 2 | w(2);
    bytes[1] = c(1) << 6 | c(0) << 4 | w(7) << 2 | w(6);
    bytes[2] = w(1) << 6 | w(0) << 4 | c(3) << 2 | c(2);
  }
  for (int i = 0; i < 3; ++i) ecc[i] = static_cast<u8>(~bytes[i]);
}

}  // namespace adi_xsr
