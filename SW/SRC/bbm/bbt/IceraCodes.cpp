#include "bbm/bbt/IceraCodes.h"

#include "bbm/BchEncoder.h"
#include "bbm/Hamming.h"

namespace icera {

u32 CalculateChecksumI4(const u8* data, int length) {
  u32 s = 0;
  for (int i = 0; i + 4 <= length; i += 4) s += data[i] * 256u + data[i + 1] * 65536u + data[i + 2];
  while (s >> 16) s = (s & 0xFFFFu) | (s >> 16);
  return ~s;
}

u16 mphalnand_ECCCalculate(const u8* data, u32 length) {
  const ecc::HammingSums h = ecc::HammingSum(data, length);
  const u32 c = h.columns;
  const auto bit = [c](u32 k) { return (c >> k) & 1u; };
  const u32 p0 = bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7);
  const u32 p1 = bit(1) ^ bit(3) ^ bit(4) ^ bit(7);
  const u32 p2 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6);
  const u32 p3 = bit(0) ^ bit(2) ^ bit(3) ^ bit(5);
  return static_cast<u16>(p0 | p1 << 1 | p2 << 2 | p3 << 3 | h.odd_lines << 4);
}

void CalculateParity(const u8* data, u32 length, u32 out[2]) {
  out[0] = out[1] = 0;
  const ecc::BchEncoder* code = ecc::BchCode(0x25AF, 4);
  if (!code) return;
  // The register takes at most 8139 bits: 1017 whole bytes and 3 bits.
  constexpr u32 kWholeBytes = 1017;
  ecc::BchRegister r;
  if (length * 8ull < 8139) {
    code->Feed(r, data, length, ecc::BitOrder::kLsbFirst);
  } else {
    code->Feed(r, data, kWholeBytes, ecc::BitOrder::kLsbFirst);
    const u32 b = data[kWholeBytes];
    code->FeedBits(r, (b & 1u) << 2 | (b & 2u) | (b >> 2 & 1u), 3);
  }
  u8 p[8] = {};
  code->Pack(r, p, 7, ecc::ParityPacking::kLsbFirst);
  out[0] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24;
  out[1] = p[4] | p[5] << 8 | p[6] << 16;
}

}  // namespace icera
