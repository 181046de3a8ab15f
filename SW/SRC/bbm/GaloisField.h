// Arithmetic in GF(2^m), m <= 16, in polynomial basis (bit i = coefficient of
// alpha^i), and the generator polynomials of the binary BCH codes built on it.
// Nothing here keeps tables: the encoders derive their own once and share them.
#pragma once
#include "lm_types.h"

namespace ecc {

// Carry-less product of two GF(2) polynomials, truncated to 32 bits.
constexpr u32 ClMul32(u32 a, u32 b) {
  u32 p = 0;
  for (; a; a >>= 1, b <<= 1)
    if (a & 1u) p ^= b;
  return p;
}

// Index of the highest set bit; 0 for the values 0 and 1.
constexpr u32 Degree(u32 v) {
  u32 d = 0;
  while (v >>= 1) ++d;
  return d;
}

class GaloisField {
 public:
  // poly: the primitive polynomial, x^m included (e.g. 0x201B for GF(2^13)).
  constexpr explicit GaloisField(u32 poly) : m_poly(poly), m_m(Degree(poly)) {}

  constexpr u32 M() const { return m_m; }
  constexpr u32 Poly() const { return m_poly; }
  // Multiplicative group order 2^m - 1: alpha^Order() = 1.
  constexpr u32 Order() const { return (1u << m_m) - 1u; }

  // p modulo the field polynomial, for any 32-bit p; degrees below m stay.
  constexpr u32 Reduce(u32 p) const {
    for (int i = 31; i >= static_cast<int>(m_m); --i)
      if (p & (1u << i)) p ^= m_poly << (i - static_cast<int>(m_m));
    return p;
  }
  constexpr u32 Mul(u32 a, u32 b) const { return Reduce(ClMul32(a, b)); }
  constexpr u32 Pow(u32 a, u32 e) const {
    u32 r = 1;
    for (; e; e >>= 1, a = Mul(a, a))
      if (e & 1u) r = Mul(r, a);
    return r;
  }
  // alpha^e, alpha = x.
  constexpr u32 Alpha(u32 e) const { return Pow(2u, e % Order()); }

 private:
  u32 m_poly;
  u32 m_m;
};

// Generator of the primitive narrow-sense binary BCH code over gf with designed
// distance 2t + 1: the product of the distinct minimal polynomials of
// alpha^1 .. alpha^2t. Coefficient of x^i lands in bit i % 64 of g[i / 64]
// (g has g_words words, cleared first). Returns the degree, or 0 when the
// generator does not fit.
u32 BchGeneratorBuild(const GaloisField& gf, u32 t, u64* g, u32 g_words);

}  // namespace ecc
