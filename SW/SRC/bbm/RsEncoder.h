// Table-driven systematic Reed-Solomon encoder over GF(2^m), m <= 16, with up
// to eight parity symbols and the generator (x + alpha^fcr) .. (x + alpha^(fcr
// + nroots - 1)). The division register keeps one symbol per 16-bit lane of
// 128 bits, highest-order symbol in the top lane, so that one symbol step is a
// lane shift and one table lookup of the feedback's products.
#pragma once
#include <cstddef>
#include "bbm/GaloisField.h"
#include "lm_types.h"

namespace ecc {

constexpr u32 kRsMaxRoots = 8;

struct RsRegister {
  u64 hi = 0;  // lanes 7..4
  u64 lo = 0;  // lanes 3..0
};

class RsEncoder {
 public:
  // table: storage of 2 << m words, filled here and read by every later call.
  bool Init(const GaloisField& gf, u32 nroots, u32 fcr, u64* table);

  u32 Roots() const { return m_roots; }
  u32 SymbolBits() const { return m_m; }
  // Coefficient g_i of the generator (g_Roots() = 1).
  u32 Generator(u32 i) const { return i <= m_roots ? m_gen[i] : 0; }

  // One symbol into the division (its bits above m are ignored).
  void Feed(RsRegister& r, u32 symbol) const {
    const u32 f = (static_cast<u32>(r.hi >> 48) ^ symbol) & m_mask;
    r.hi = (r.hi << 16) | (r.lo >> 48);
    r.lo <<= 16;
    r.hi ^= m_table[2 * f];
    r.lo ^= m_table[2 * f + 1];
  }
  // Each byte (XOR xor_mask) as one symbol, first byte highest order.
  void FeedBytes(RsRegister& r, const u8* p, size_t n, u8 xor_mask = 0) const;

  // Parity symbol R_i, the coefficient of x^i of the remainder.
  u32 Parity(const RsRegister& r, u32 i) const {
    if (i >= m_roots) return 0;
    const u32 lane = kRsMaxRoots - m_roots + i;
    const u64 w = lane >= 4 ? r.hi : r.lo;
    return static_cast<u32>(w >> (16 * (lane % 4))) & 0xFFFFu;
  }

 private:
  const u64* m_table = nullptr;
  u32 m_gen[kRsMaxRoots + 1] = {};
  u32 m_m = 0;
  u32 m_mask = 0;
  u32 m_roots = 0;
};

// The shared codes with eight parity symbols from alpha^1: poly 0x211
// (GF(2^9), the i.MX NFC code) and 0x409 (GF(2^10)). Null for any other poly.
// Built on first use, thread-safe.
const RsEncoder* RsCode(u32 poly);
// The code with six parity symbols from alpha^0 (roots 1, alpha, .., alpha^5)
// over 0x409 (GF(2^10)); null for any other poly. Built on first use.
const RsEncoder* RsCode6From0(u32 poly);

// Packs count symbols of 'bits' bits into nbytes bytes as one bit stream:
// symbols in array order (or from the last one down when reverse), each least
// significant bit first, each byte filled from bit 0; bits past the stream are
// 0; every byte is then XOR xor_mask.
void PackSymbolsLsbFirst(const u32* sym, u32 count, bool reverse, u32 bits, u8* out, u32 nbytes,
                         u8 xor_mask);

}  // namespace ecc
