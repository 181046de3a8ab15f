#include "bbm/BchEncoder.h"

#include <array>
#include <utility>

#include "bbm/GaloisField.h"

namespace ecc {

namespace {

// One table step of B message bits: the top B bits of the register and the
// incoming bits select the reduction of everything shifted out.
template <u32 W, u32 B>
inline void Step(const u64* table, u64* x, u32 v) {
  const u32 f = static_cast<u32>(x[0] >> (64 - B)) ^ v;
#pragma GCC unroll 16
  for (u32 i = 0; i + 1 < W; ++i) x[i] = (x[i] << B) | (x[i + 1] >> (64 - B));
  x[W - 1] <<= B;
  const u64* t = table + static_cast<size_t>(f) * W;
#pragma GCC unroll 16
  for (u32 i = 0; i < W; ++i) x[i] ^= t[i];
}

// S table steps of 8 bits at once: byte k of the feedback (from the low end)
// is reduced by slice k, f(x) x^(D + 8k) mod g(x); the lookups are independent.
// Eight slices take a whole register word per step, so the shift is a move.
template <u32 W, u32 S>
inline void StepBytes(const u64* table, u64* x, u64 v) {
  u64 f;
  if constexpr (S == 8) {
    f = x[0] ^ v;
#pragma GCC unroll 16
    for (u32 i = 0; i + 1 < W; ++i) x[i] = x[i + 1];
    x[W - 1] = 0;
  } else {
    f = (x[0] >> (64 - 8 * S)) ^ v;
    // Unrolled whatever the optimisation level: these loops are the whole cost.
#pragma GCC unroll 16
    for (u32 i = 0; i + 1 < W; ++i) x[i] = (x[i] << (8 * S)) | (x[i + 1] >> (64 - 8 * S));
    x[W - 1] <<= 8 * S;
  }
#pragma GCC unroll 8
  for (u32 k = 0; k < S; ++k) {
    const u64* t = table + (static_cast<size_t>(k) * 256 + ((f >> (8 * k)) & 255u)) * W;
#pragma GCC unroll 16
    for (u32 i = 0; i < W; ++i) x[i] ^= t[i];
  }
}

template <u32 W, u32 B, u32 S, bool kReverse>
void FeedT(const u64* table, u64* reg, const u8* p, size_t n, u8 mask) {
  u64 x[W];
  for (u32 i = 0; i < W; ++i) x[i] = reg[i];
  auto in = [&](size_t k) -> u64 { return (kReverse ? kReverseBits8[p[k]] : p[k]) ^ mask; };
  if constexpr (B == 8) {
    for (; n >= S; n -= S, p += S) {
      u64 v = 0;
#pragma GCC unroll 8
      for (u32 k = 0; k < S; ++k) v = (v << 8) | in(k);
      StepBytes<W, S>(table, x, v);
    }
    for (; n; --n, ++p) StepBytes<W, 1>(table, x, in(0));
  } else {
    for (; n; --n, ++p) {
      Step<W, 4>(table, x, static_cast<u32>(in(0) >> 4));
      Step<W, 4>(table, x, static_cast<u32>(in(0) & 15u));
    }
  }
  for (u32 i = 0; i < W; ++i) reg[i] = x[i];
}

typedef void (*FeedFn)(const u64*, u64*, const u8*, size_t, u8);

template <u32 W>
constexpr FeedFn Pick(u32 step, u32 slices, bool rev) {
  if (step == 4) return rev ? &FeedT<W, 4, 1, true> : &FeedT<W, 4, 1, false>;
  if (slices == 8) return rev ? &FeedT<W, 8, 8, true> : &FeedT<W, 8, 8, false>;
  if (slices == 4) return rev ? &FeedT<W, 8, 4, true> : &FeedT<W, 8, 4, false>;
  if (slices == 2) return rev ? &FeedT<W, 8, 2, true> : &FeedT<W, 8, 2, false>;
  return rev ? &FeedT<W, 8, 1, true> : &FeedT<W, 8, 1, false>;
}

FeedFn PickFeed(u32 words, u32 step, u32 slices, bool reverse) {
  switch (words) {
    case 1: return Pick<1>(step, slices, reverse);
    case 2: return Pick<2>(step, slices, reverse);
    case 3: return Pick<3>(step, slices, reverse);
    case 4: return Pick<4>(step, slices, reverse);
    case 5: return Pick<5>(step, slices, reverse);
    case 6: return Pick<6>(step, slices, reverse);
    case 7: return Pick<7>(step, slices, reverse);
    case 8: return Pick<8>(step, slices, reverse);
    case 9: return Pick<9>(step, slices, reverse);
    default: return nullptr;
  }
}

// Shift a register of 'words' words left by s bits (1 <= s <= 63).
void ShiftLeft(u64* x, u32 words, u32 s) {
  for (u32 i = 0; i + 1 < words; ++i) x[i] = (x[i] << s) | (x[i + 1] >> (64 - s));
  x[words - 1] <<= s;
}

}  // namespace

bool BchEncoder::Init(const u64* gen, u32 degree, u32 step_bits, u32 slices, u64* table) {
  const u32 words = (degree + 63) / 64;
  const bool shape_ok = step_bits == 4 ? slices == 1
                                       : step_bits == 8 && (slices == 1 || slices == 2 || slices == 4 || slices == 8);
  if (!degree || words > kBchMaxWords || !shape_ok || !table) return false;
  for (u32 i = 0; i <= kBchMaxWords; ++i) m_gen[i] = i <= degree / 64 ? gen[i] : 0;
  m_gen[degree / 64] &= (degree % 64 == 63) ? ~0ull : ((2ull << (degree % 64)) - 1);
  m_degree = degree;
  m_words = words;
  m_step = step_bits;

  // g(x) - x^D, left-aligned like the register: coefficient of x^i at position D - 1 - i.
  u64 low[kBchMaxWords] = {};
  for (u32 i = 0; i < degree; ++i)
    if (GeneratorCoefficient(i)) {
      const u32 s = degree - 1 - i;
      low[s / 64] |= 1ull << (63 - s % 64);
    }
  // Slice k, entry f = f(x) x^(D + 8k) mod g(x): bit-serial division of f
  // followed by 8k zero bits into a zero register.
  const u32 entries = 1u << step_bits;
  for (u32 k = 0; k < slices; ++k)
    for (u32 f = 0; f < entries; ++f) {
      u64 x[kBchMaxWords] = {};
      for (u32 b = step_bits + 8 * k; b-- > 0;) {
        const bool fb = ((x[0] >> 63) & 1u) ^ (b >= 8 * k && ((f >> (b - 8 * k)) & 1u));
        ShiftLeft(x, words, 1);
        if (fb)
          for (u32 i = 0; i < words; ++i) x[i] ^= low[i];
      }
      for (u32 i = 0; i < words; ++i)
        table[(static_cast<size_t>(k) * entries + f) * words + i] = x[i];
    }
  m_table = table;
  m_feed[0] = PickFeed(words, step_bits, slices, false);
  m_feed[1] = PickFeed(words, step_bits, slices, true);
  return true;
}

void BchEncoder::Feed(BchRegister& r, const u8* msg, size_t len, BitOrder order, u8 xor_mask) const {
  if (!m_table || !len) return;
  m_feed[order == BitOrder::kLsbFirst](m_table, r.w, msg, len, xor_mask);
}

void BchEncoder::FeedBits(BchRegister& r, u32 bits, u32 nbits) const {
  if (!m_table) return;
  if (nbits > 32) nbits = 32;
  while (nbits) {
    const u32 c = nbits < m_step ? nbits : m_step;
    nbits -= c;
    const u32 v = (bits >> nbits) & ((1u << c) - 1u);
    const u32 f = static_cast<u32>(r.w[0] >> (64 - c)) ^ v;
    ShiftLeft(r.w, m_words, c);
    const u64* t = m_table + static_cast<size_t>(f) * m_words;
    for (u32 i = 0; i < m_words; ++i) r.w[i] ^= t[i];
  }
}

void BchEncoder::FeedZeroBits(BchRegister& r, u64 nbits) const {
  for (; nbits >= 32; nbits -= 32) FeedBits(r, 0, 32);
  FeedBits(r, 0, static_cast<u32>(nbits));
}

bool BchEncoder::Bit(const BchRegister& r, u32 i) const {
  if (i >= m_degree) return false;
  const u32 s = m_degree - 1 - i;
  return (r.w[s / 64] >> (63 - s % 64)) & 1u;
}

void BchEncoder::Pack(const BchRegister& r, u8* out, u32 nbytes, ParityPacking packing,
                      u8 xor_mask) const {
  if (packing == ParityPacking::kMsbFirstRightAligned && 8 * nbytes > m_degree) {
    // Leading pad bits, then r_(D-1) .. r_0 ending in bit 0 of the last byte.
    const u32 pad = 8 * nbytes - m_degree;
    for (u32 n = 0; n < nbytes; ++n) {
      u32 b = 0;
      for (u32 k = 0; k < 8; ++k) {
        const u32 p = 8 * n + k;
        b = (b << 1) | (p >= pad && Bit(r, m_degree - 1 - (p - pad)));
      }
      out[n] = static_cast<u8>(b) ^ xor_mask;
    }
    return;
  }
  for (u32 n = 0; n < nbytes; ++n) {
    u8 b = n / 8 < kBchMaxWords ? static_cast<u8>(r.w[n / 8] >> (56 - 8 * (n % 8))) : 0;
    if (packing == ParityPacking::kLsbFirst) b = kReverseBits8[b];
    out[n] = b ^ xor_mask;
  }
}

namespace {

constexpr u32 WordsFor(u32 bits) { return (bits + 63) / 64; }

// One code with byte-step tables, built on first use: a register of one word
// takes four bytes per step (16 KiB of tables), a wider one a whole word of
// eight bytes (16 KiB per register word).
template <u32 kPoly, u32 kT>
struct ByteCode {
  static constexpr u32 kW = WordsFor(Degree(kPoly) * kT);
  static constexpr u32 kSlices = kW == 1 ? 4 : 8;
  u64 table[kSlices * 256 * kW];
  BchEncoder enc;
  bool ok;
  ByteCode() : table{} {
    u64 g[kBchMaxWords + 1];
    const u32 d = BchGeneratorBuild(GaloisField(kPoly), kT, g, kBchMaxWords + 1);
    ok = d && WordsFor(d) <= kW && enc.Init(g, d, 8, kSlices, table);
  }
  static const BchEncoder* Get() {
    static const ByteCode code;
    return code.ok ? &code.enc : nullptr;
  }
};

constexpr u32 kTMax = 40;

template <u32 kPoly, u32 kTStep, u32... I>
constexpr auto Getters(std::integer_sequence<u32, I...>) {
  return std::array<const BchEncoder* (*)(), sizeof...(I)>{&ByteCode<kPoly, (I + 1) * kTStep>::Get...};
}

// The codes of one field for t = kTStep, 2 kTStep, .. kTMax.
template <u32 kPoly, u32 kTStep>
const BchEncoder* FieldCode(u32 t) {
  static constexpr auto kGet = Getters<kPoly, kTStep>(std::make_integer_sequence<u32, kTMax / kTStep>());
  if (t == 0 || t > kTMax || t % kTStep) return nullptr;
  return kGet[t / kTStep - 1]();
}

}  // namespace

const BchEncoder* BchCode(u32 poly, u32 t) {
  switch (poly) {
    case 0x201B: return FieldCode<0x201B, 1>(t);
    case 0x5803: return FieldCode<0x5803, 1>(t);
    case 0x402B: return FieldCode<0x402B, 2>(t);
    case 0x4443: return t == 12 ? ByteCode<0x4443, 12>::Get() : nullptr;
    case 0x2E91: return t == 4 ? ByteCode<0x2E91, 4>::Get() : nullptr;
    case 0x25AF: return t == 4 ? ByteCode<0x25AF, 4>::Get() : nullptr;
    case 0x8003: return t == 16 ? ByteCode<0x8003, 16>::Get() : nullptr;
    default: return nullptr;
  }
}

}  // namespace ecc
