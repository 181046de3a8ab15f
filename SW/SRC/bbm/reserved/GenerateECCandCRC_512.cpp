#include "bbm/reserved/GenerateECCandCRC_512.h"

#include "ByteOrder.h"
#include "bbm/Hamming.h"

namespace wrenfold {

namespace {

struct Crc16Table {
  u16 t[256];
  constexpr Crc16Table() : t{} {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0x8408u : c >> 1;
      t[i] = static_cast<u16>(c);
    }
  }
};

constexpr Crc16Table kCrc16;

}  // namespace

u16 Crc16Mcrf4xx(const u8* data, u32 len) {
  u32 crc = 0xFFFF;
  for (u32 i = 0; i < len; ++i) crc = (crc >> 8) ^ kCrc16.t[(crc ^ data[i]) & 0xFFu];
  return static_cast<u16>(crc);
}

u32 BitAddressCode512(const u8* data) {
  // Address bits 3-11 are the byte index: the odd line parities. Bits 0-2
  // are the bit number: the parities of the column XOR over the bits whose
  // number has that bit set.
  const ecc::HammingSums s = ecc::HammingSum(data, 512);
  const u32 e1 = (s.odd_lines & 0x1FFu) << 3 | ecc::Parity8(s.columns & 0xF0u) << 2 |
                 ecc::Parity8(s.columns & 0xCCu) << 1 | ecc::Parity8(s.columns & 0xAAu);
  const u32 e0 = s.total ? e1 ^ 0xFFFu : e1;
  return e0 << 16 | e1;
}

void GenerateECCandCRC_512(const u8* data, u32* ecc, u8* crc) {
  *ecc = BitAddressCode512(data);
  *crc = static_cast<u8>(Crc16Mcrf4xx(data, 512));
}

void CodeGroup512(const u8* region, u8* out16) {
  u8 d[512];
  for (u32 k = 0; k < 512; k += 4)
    for (u32 m = 0; m < 4; ++m) d[k + m] = region[k + 3 - m];
  u32 code = 0;
  u8 crc = 0;
  GenerateECCandCRC_512(d, &code, &crc);
  out16[0] = 0x00;
  for (int i = 1; i <= 3; ++i) out16[i] = crc;
  for (int i = 0; i < 3; ++i) bo::PutLE32(out16 + 4 + 4 * i, code);
}

}  // namespace wrenfold
