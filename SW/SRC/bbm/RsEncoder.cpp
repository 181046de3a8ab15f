/*
 * Builds a Reed-Solomon code's generator and feedback table once, so that encoding needs only
 * table lookups. Init multiplies out g(x) and stores two words of lane-aligned products per field
 * element, which FeedBytes then uses for a run of bytes. The shared codes are function-local
 * statics that own their tables; PackSymbolsLsbFirst turns symbols into bytes.
 */
#include "bbm/RsEncoder.h"

namespace ecc {

bool RsEncoder::Init(const GaloisField& gf, u32 nroots, u32 fcr, u64* table) {
  if (!table || nroots == 0 || nroots > kRsMaxRoots || gf.M() < 2 || gf.M() > 16) return false;
  // g(x) = prod (x + alpha^(fcr + j)), built up one factor at a time.
  u32 g[kRsMaxRoots + 1] = {1};
  for (u32 j = 0; j < nroots; ++j) {
    const u32 a = gf.Alpha(fcr + j);
    g[j + 1] = g[j];
    // Runs downward so that g[i - 1] is still the previous polynomial's coefficient when it is
    // read.
    for (u32 i = j; i > 0; --i) g[i] = g[i - 1] ^ gf.Mul(a, g[i]);
    g[0] = gf.Mul(a, g[0]);
  }
  for (u32 i = 0; i <= nroots; ++i) m_gen[i] = g[i];
  m_m = gf.M();
  m_mask = (1u << m_m) - 1u;
  m_roots = nroots;
  // Entry f: the products g_i * f in the lanes of the register's symbols.
  for (u32 f = 0; f <= m_mask; ++f) {
    u64 hi = 0, lo = 0;
    for (u32 i = 0; i < nroots; ++i) {
      // The highest coefficient lands in lane 7, where Feed takes its feedback: with six roots g_5
      // goes to lane 7 and g_0 to lane 2, while lanes 0 and 1 stay zero.
      const u32 lane = kRsMaxRoots - nroots + i;
      const u64 v = static_cast<u64>(gf.Mul(f, g[i])) << (16 * (lane % 4));
      (lane >= 4 ? hi : lo) |= v;
    }
    table[2 * f] = hi;
    table[2 * f + 1] = lo;
  }
  m_table = table;
  return true;
}

void RsEncoder::FeedBytes(RsRegister& r, const u8* p, size_t n, u8 xor_mask) const {
  RsRegister x = r;
  for (; n; --n, ++p) Feed(x, static_cast<u32>(*p ^ xor_mask));
  r = x;
}

namespace {

template <u32 kPoly, u32 kRoots = 8, u32 kFcr = 1>
struct RsShared {
  u64 table[2u << Degree(kPoly)];
  RsEncoder enc;
  bool ok;
  // enc keeps a pointer to this object's table, so the object must not move.
  RsShared() : table{} { ok = enc.Init(GaloisField(kPoly), kRoots, kFcr, table); }
  static const RsEncoder* Get() {
    static const RsShared code;
    return code.ok ? &code.enc : nullptr;
  }
};

}  // namespace

const RsEncoder* RsCode(u32 poly) {
  switch (poly) {
    case 0x211: return RsShared<0x211>::Get();
    case 0x409: return RsShared<0x409>::Get();
    default: return nullptr;
  }
}

const RsEncoder* RsCode6From0(u32 poly) { return poly == 0x409 ? RsShared<0x409, 6, 0>::Get() : nullptr; }

void PackSymbolsLsbFirst(const u32* sym, u32 count, bool reverse, u32 bits, u8* out, u32 nbytes,
                         u8 xor_mask) {
  u64 acc = 0;
  u32 have = 0, next = 0;
  const u64 mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  for (u32 n = 0; n < nbytes; ++n) {
    // With 9-bit symbols, byte 0 leaves one bit over and the next symbol enters at bit 1.
    while (have < 8 && next < count) {
      const u32 s = sym[reverse ? count - 1 - next : next];
      acc |= (s & mask) << have;
      have += bits;
      ++next;
    }
    out[n] = static_cast<u8>(acc) ^ xor_mask;
    acc >>= 8;
    have = have > 8 ? have - 8 : 0;
  }
}

}  // namespace ecc
