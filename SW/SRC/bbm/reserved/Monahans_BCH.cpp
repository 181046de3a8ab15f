/*
 * Computes the boot-ROM code through a shared encoder held by one lazily built instance.
 * CalBootRomEcc is the plain entry point; without a usable encoder it leaves the output untouched.
 */
#include "bbm/reserved/Monahans_BCH.h"

#include "bbm/BchEncoder.h"
#include "ose.h"

namespace {

constexpr u32 kFieldPoly = 0x8003;
constexpr u32 kT = 16;

}  // namespace

BCH::BCH() : m_code(ecc::BchCode(kFieldPoly, kT)) {
  // 240 remainder bits fill exactly the 30 code bytes, so a generator of another degree is
  // dropped.
  if (m_code && m_code->Degree() != kGenDegree) m_code = nullptr;
  if (!m_code) ose::dbgprintf("BCH constructor error!\n");
}

const BCH& BCH::Instance() {
  static const BCH instance;
  return instance;
}

int BCH::GenPolyCoefficient(u32 i) const {
  return m_code && m_code->GeneratorCoefficient(i) ? 1 : 0;
}

void BCH::Encode(const unsigned char* data, unsigned char* ecc) const {
  if (!m_code) return;
  const ecc::BchEncoder* code = m_code;
  ecc::BchRegister r;
  code->Feed(r, data, kBootRomDataBytes, ecc::BitOrder::kLsbFirst);
  // Least-significant-first packing gives x^239 first; the ROM wants x^0 first.
  unsigned char high_first[kBootRomEccBytes];
  code->Pack(r, high_first, kBootRomEccBytes, ecc::ParityPacking::kLsbFirst);
  // Only the byte order is reversed, bits stay in place: ecc[0] takes byte 29.
  for (u32 j = 0; j < kBootRomEccBytes; ++j) ecc[j] = high_first[kBootRomEccBytes - 1 - j];
}

void CalBootRomEcc(const unsigned char* data, unsigned char* ecc) { BCH::Instance().Encode(data, ecc); }
