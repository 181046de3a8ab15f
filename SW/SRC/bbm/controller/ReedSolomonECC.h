// Reed-Solomon code over GF(2^10) (x^10 + x^3 + 1): 512 data symbols, eight
// parity symbols from alpha^1, t = 4; bytes are symbols with their top two bits
// zero. The objects are small: the encoding tables are shared.
#pragma once
#include "bbm/GaloisField.h"
#include "lm_types.h"

class BinaryGaloisFieldElement {
 public:
  BinaryGaloisFieldElement(u32 value = 0) : m_value(value) {}
  u32 Value() const { return m_value; }
  // Index of the highest set bit; 0 for the values 0 and 1.
  int Order() const { return static_cast<int>(ecc::Degree(m_value)); }

 private:
  u32 m_value;
};

class BinaryGaloisField {
 public:
  // Primitive polynomials by degree m = 0 .. 16.
  static const u32 primPoly[17];

  // GF(2^m) for m = 2 .. 16; any other m gives a field without elements.
  explicit BinaryGaloisField(u32 m = 10);

  u32 PrimitivePolynomial() const { return m_field.Poly(); }
  u32 Size() const { return m_q; }
  // Carry-less product of the low 16 bits of a with b, reduced modulo the
  // primitive polynomial when its degree reaches m.
  u32 Multiply(u32 a, u32 b) const;
  // alpha^(i mod (q - 1)).
  u32 AlphaFromIndex(u32 i) const;
  static int Order(u32 value) { return BinaryGaloisFieldElement(value).Order(); }

 private:
  ecc::GaloisField m_field;
  u32 m_q;
};

class ReedSolomonECC {
 public:
  static constexpr u32 kN = 520;
  static constexpr u32 kK = 512;
  static constexpr u32 kT = 4;

  ReedSolomonECC();

  u32 N() const { return m_n; }
  u32 K() const { return m_k; }
  u32 T() const { return m_t; }
  // g_i, i = 0 .. 8 (g_8 = 1).
  u32 Generator(u32 i) const { return i <= 2 * kT ? m_gen[i] : 0; }
  const BinaryGaloisField& Field() const { return m_field; }

  // Parity R_0 .. R_7 (R_m the coefficient of x^m) of len bytes, each XOR
  // xor_mask and taken as one symbol, data[0] the highest-order coefficient.
  void Encode(const u8* data, u32 len, u8 xor_mask, u32* parity) const;

 private:
  u32 m_n;
  u32 m_k;
  u32 m_t;
  u32 m_gen[2 * kT + 1];
  BinaryGaloisField m_field;
};

// Ten parity bytes of a 512-byte row: R_0 first, each symbol least
// significant bit first, bytes filled from bit 0.
void Compute512_ReedSolomon(const unsigned char* data, unsigned char* ecc);
