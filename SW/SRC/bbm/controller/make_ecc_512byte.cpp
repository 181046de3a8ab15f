#include "bbm/controller/make_ecc_512byte.h"

#include "bbm/Hamming.h"

namespace {

int NfcCode(const unsigned char* data, u32 len, u32 address_bits) {
  const ecc::HammingSums s = ecc::HammingSum(data, len);
  u32 code = 0, at = 0;
  for (u32 k = 1; k < address_bits; ++k, at += 2)
    code |= ecc::LineEven(s, k) << at | ecc::LineOdd(s, k) << (at + 1);
  code |= ecc::ColumnParities(s.columns) << at;
  at += 6;
  code |= ecc::LineEven(s, 0) << at | ecc::LineOdd(s, 0) << (at + 1);
  // The accumulators start at 1: every parity is stored complemented.
  return static_cast<int>(code ^ ((1u << (at + 2)) - 1u));
}

}  // namespace

int make_ecc_512byte(const unsigned char* data) { return NfcCode(data, 512, 9); }

int make_ecc_3byte(const unsigned char* data) { return NfcCode(data, 3, 2); }
