/*
 * Adapts the shared Reed-Solomon encoder to the ten-bit code: the constructor copies the generator
 * coefficients, Encode feeds bytes through a fresh register, and Compute512_ReedSolomon packs the
 * resulting parity.
 */
#include "bbm/controller/ReedSolomonECC.h"

#include "bbm/RsEncoder.h"

const u32 BinaryGaloisField::primPoly[17] = {
    0, 0, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D, 0x211, 0x409, 0x805, 0x1053, 0x201B, 0x4443,
    0x8003, 0x1100B};

namespace {

constexpr u32 kFieldPoly = 0x409;

const ecc::RsEncoder* Code() { return ecc::RsCode(kFieldPoly); }

}  // namespace

// An unsupported m leaves m_q at 0, which Multiply and AlphaFromIndex test before using the field.
BinaryGaloisField::BinaryGaloisField(u32 m)
    : m_field(m >= 2 && m <= 16 ? primPoly[m] : 0), m_q(m >= 2 && m <= 16 ? 1u << m : 0) {}

u32 BinaryGaloisField::Multiply(u32 a, u32 b) const {
  const u32 p = ecc::ClMul32(a & 0xFFFFu, b);
  return m_q ? m_field.Reduce(p) : p;
}

u32 BinaryGaloisField::AlphaFromIndex(u32 i) const { return m_q ? m_field.Alpha(i) : 0; }

ReedSolomonECC::ReedSolomonECC() : m_n(kN), m_k(kK), m_t(kT), m_gen{}, m_field(10) {
  // Without a shared encoder the coefficients stay zero.
  if (const ecc::RsEncoder* rs = Code())
    for (u32 i = 0; i <= 2 * kT; ++i) m_gen[i] = rs->Generator(i);
}

void ReedSolomonECC::Encode(const u8* data, u32 len, u8 xor_mask, u32* parity) const {
  const ecc::RsEncoder* rs = Code();
  ecc::RsRegister r;
  rs->FeedBytes(r, data, len, xor_mask);
  for (u32 i = 0; i < 2 * kT; ++i) parity[i] = rs->Parity(r, i);
}

void Compute512_ReedSolomon(const unsigned char* data, unsigned char* ecc) {
  u32 parity[2 * ReedSolomonECC::kT];
  ReedSolomonECC().Encode(data, ReedSolomonECC::kK, 0, parity);
  // Eight symbols of ten bits make 80 bits, exactly the ten bytes written.
  ecc::PackSymbolsLsbFirst(parity, 2 * ReedSolomonECC::kT, false, 10, ecc, 10, 0);
}
