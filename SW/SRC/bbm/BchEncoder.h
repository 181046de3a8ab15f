// Table-driven systematic encoder for binary BCH codes (and any other binary
// cyclic code given by its generator), with adapters for the bit orders and
// parity packings of the different controllers and boot ROMs.
//
// The division register holds the remainder r(x) left-aligned: r_(D-1) in bit
// 63 of word 0, r_0 at bit position D - 1 counted from there. The codes are
// built once on first use and shared; BchCode() hands them out.
#pragma once
#include <cstddef>
#include "lm_types.h"

namespace ecc {

constexpr u32 kBchMaxWords = 9;  // remainders of up to 576 bits (t = 40 over GF(2^14))

inline constexpr u8 kReverseBits8[256] = {
#define R2(n) n, n + 2 * 64, n + 1 * 64, n + 3 * 64
#define R4(n) R2(n), R2(n + 2 * 16), R2(n + 1 * 16), R2(n + 3 * 16)
#define R6(n) R4(n), R4(n + 2 * 4), R4(n + 1 * 4), R4(n + 3 * 4)
    R6(0), R6(2), R6(1), R6(3)
#undef R6
#undef R4
#undef R2
};

// How message bytes enter the division: most significant bit first, or least.
enum class BitOrder : u8 { kMsbFirst, kLsbFirst };

// How the remainder r_(D-1) .. r_0 is laid into parity bytes.
enum class ParityPacking : u8 {
  kMsbFirst,              // byte 0 bit 7 = r_(D-1); unused low bits of the last byte 0
  kMsbFirstRightAligned,  // leading pad bits of byte 0 are 0; last byte bit 0 = r_0
  kLsbFirst,              // byte 0 bit 0 = r_(D-1); unused high bits of the last byte 0
};

struct BchRegister {
  u64 w[kBchMaxWords] = {};
};

class BchEncoder {
 public:
  // gen: generator coefficients, x^i in bit i % 64 of gen[i / 64], of degree
  // 'degree' (1 .. 64 * kBchMaxWords). step_bits: message bits per table
  // lookup, 8 or 4; slices (8-bit steps only): 1, 2, 4 or 8 tables looked
  // up side by side, so that one step takes 8 * slices bits. table: storage
  // of slices << step_bits times Words() entries,
  // filled here and read by every later call.
  bool Init(const u64* gen, u32 degree, u32 step_bits, u32 slices, u64* table);

  u32 Degree() const { return m_degree; }
  u32 Words() const { return m_words; }
  bool GeneratorCoefficient(u32 i) const {
    return i <= m_degree && ((m_gen[i / 64] >> (i % 64)) & 1u);
  }

  // Divides the message bytes into the register (each byte XOR xor_mask,
  // then taken in the given bit order).
  void Feed(BchRegister& r, const u8* msg, size_t len, BitOrder order = BitOrder::kMsbFirst,
            u8 xor_mask = 0) const;
  // Feeds the low nbits of bits, bit nbits - 1 first.
  void FeedBits(BchRegister& r, u32 bits, u32 nbits) const;
  void FeedZeroBits(BchRegister& r, u64 nbits) const;

  // Coefficient of x^i of the remainder.
  bool Bit(const BchRegister& r, u32 i) const;
  // Writes nbytes parity bytes (each XOR xor_mask).
  void Pack(const BchRegister& r, u8* out, u32 nbytes, ParityPacking packing,
            u8 xor_mask = 0) const;
  // Bytes that hold the whole remainder: ceil(D / 8).
  u32 ParityBytes() const { return (m_degree + 7) / 8; }

 private:
  typedef void (*FeedFn)(const u64* table, u64* reg, const u8* p, size_t n, u8 mask);
  u64 m_gen[kBchMaxWords + 1] = {};
  const u64* m_table = nullptr;
  u32 m_degree = 0;
  u32 m_words = 0;
  u32 m_step = 0;
  FeedFn m_feed[2] = {nullptr, nullptr};
};

// The shared code whose field has the primitive polynomial poly and which
// corrects t bits, or null when it is not offered: poly 0x201B (GF(2^13)) and
// 0x5803 (GF(2^14)) for t = 1 .. 40, 0x402B (GF(2^14)) for even t up to 40,
// 0x4443 (GF(2^14)) for t = 12, 0x2E91 and 0x25AF (GF(2^13)) for t = 4, 0x8003 (GF(2^15))
// for t = 16. Built on first use, thread-safe.
const BchEncoder* BchCode(u32 poly, u32 t);

}  // namespace ecc
