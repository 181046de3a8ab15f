#include "bbm/EccGen3.h"

#include "bbm/Hamming.h"

unsigned char ecc_gen[3];

namespace {

constexpr u32 kSectorBytes = 512;

// swap_low: the address is taken XOR 3, which only exchanges the line parity
// pairs of address bits 0 and 1.
void Code512(const unsigned char* data, bool swap_low, u8 xor_mask, unsigned char* out) {
  const ecc::HammingSums s = ecc::HammingSum(data, kSectorBytes);
  u32 lp = 0;  // LP0 in bit 0 .. LP17 in bit 17
  for (u32 m = 0; m < 9; ++m) {
    u32 even = ecc::LineEven(s, m), odd = ecc::LineOdd(s, m);
    if (swap_low && m < 2) {
      const u32 t = even;
      even = odd;
      odd = t;
    }
    lp |= even << (2 * m) | odd << (2 * m + 1);
  }
  out[0] = static_cast<u8>(lp) ^ xor_mask;
  out[1] = static_cast<u8>(lp >> 8) ^ xor_mask;
  out[2] = static_cast<u8>(ecc::ColumnParities(s.columns) << 2 | (lp >> 16)) ^ xor_mask;
}

}  // namespace

void EccGen3(const unsigned char* data, bool invert) {
  Code512(data, false, invert ? 0xFF : 0x00, ecc_gen);
}

void EccGen_S(const unsigned char* data, unsigned char* ecc) { Code512(data, false, 0xFF, ecc); }

void make_ecc_512(const unsigned char* data) { Code512(data, true, 0x00, ecc_gen); }
