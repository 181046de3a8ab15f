#include "bbm/skip/SkipBchCodes.h"

#include "bbm/BchEncoder.h"

namespace {

constexpr u32 kField = 0x201B;

// Feeds n bytes with each 16-bit pair exchanged (n even), through a small
// staging buffer so the engine still takes whole runs.
void FeedSwapped(const ecc::BchEncoder& code, ecc::BchRegister& r, const unsigned char* p, u32 n,
                 ecc::BitOrder order, u8 xor_mask) {
  unsigned char buf[64];
  while (n) {
    const u32 run = n < sizeof buf ? n : static_cast<u32>(sizeof buf);
    for (u32 i = 0; i < run; i += 2) {
      buf[i] = p[i + 1];
      buf[i + 1] = p[i];
    }
    code.Feed(r, buf, run, order, xor_mask);
    p += run;
    n -= run;
  }
}

}  // namespace

void Ecc_13B_BCH(const unsigned char* data, unsigned char* code, int len) {
  if (len < 3 || (len - 3) % 2 != 0) return;
  const ecc::BchEncoder* bch = ecc::BchCode(kField, 8);
  if (!bch) return;
  const u32 sector = static_cast<u32>(len) - 3;
  ecc::BchRegister r;
  FeedSwapped(*bch, r, data, sector, ecc::BitOrder::kLsbFirst, 0);
  const unsigned char tail[3] = {data[sector + 2], data[sector + 1], data[sector]};
  bch->Feed(r, tail, 3, ecc::BitOrder::kLsbFirst);
  const u32 bytes = bch->ParityBytes();
  for (u32 j = 0; j < bytes; ++j) {
    unsigned char b = 0;
    for (u32 k = 0; k < 8; ++k)
      if (8 * j + k < bch->Degree() && bch->Bit(r, 8 * j + k)) b = static_cast<unsigned char>(b | (1u << k));
    code[j] = b;
  }
}

void bch_ecc(const unsigned char* data, int len, unsigned char* code, int code_len, int t) {
  if (len < 0 || code_len <= 0 || t <= 0) return;
  const ecc::BchEncoder* bch = ecc::BchCode(kField, static_cast<u32>(t));
  if (!bch) return;
  ecc::BchRegister r;
  bch->Feed(r, data, static_cast<u32>(len), ecc::BitOrder::kMsbFirst);
  const u32 n = static_cast<u32>(code_len) < bch->ParityBytes() ? static_cast<u32>(code_len) : bch->ParityBytes();
  bch->Pack(r, code, n, ecc::ParityPacking::kMsbFirst);
}

void ECC_Skip_iMX51_8BYTE(const unsigned char* data, unsigned char* code) {
  const ecc::BchEncoder* bch = ecc::BchCode(kField, 4);
  if (!bch) return;
  ecc::BchRegister r;
  FeedSwapped(*bch, r, data, 520, ecc::BitOrder::kMsbFirst, 0xFF);
  // 52 inverted parity bits from the top of V, then twelve 1 bits: the packer's
  // zero pad bits of byte 6 become ones under the inversion, and byte 7 is all ones.
  unsigned char v[8];
  bch->Pack(r, v, 7, ecc::ParityPacking::kMsbFirst, 0xFF);
  v[7] = 0xFF;
  for (u32 i = 0; i < 8; i += 2) {
    code[i] = v[i + 1];
    code[i + 1] = v[i];
  }
}

void ECC_Skip_MX51_14BYTE(const unsigned char* unit, unsigned char* code) {
  const ecc::BchEncoder* bch = ecc::BchCode(kField, 8);
  if (!bch) return;
  ecc::BchRegister r;
  FeedSwapped(*bch, r, unit, kMx51UnitData, ecc::BitOrder::kMsbFirst, 0xFF);
  // b0..b15 = 0, b16..b23 = 1, b(24 + i) = NOT parity bit i.
  auto bit = [&](u32 n) -> u32 {
    if (n < 16) return 0;
    if (n < 24) return 1;
    return bch->Bit(r, n - 24) ? 0 : 1;
  };
  auto byte_at = [&](u32 first) {
    u32 v = 0;
    for (u32 k = 0; k < 8; ++k) v |= bit(first + k) << k;
    return static_cast<unsigned char>(v);
  };
  unsigned char out[16];
  for (u32 w = 0; w < 4; ++w) {
    const u32 b = 96 - 32 * w;
    out[4 * w] = byte_at(b + 16);
    out[4 * w + 1] = byte_at(b + 24);
    out[4 * w + 2] = byte_at(b);
    out[4 * w + 3] = byte_at(b + 8);
  }
  for (u32 k = 0; k < kMx51UnitCode; ++k) code[k] = out[k];
}
