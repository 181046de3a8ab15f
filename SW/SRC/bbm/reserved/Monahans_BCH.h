// Boot-ROM BCH code: GF(2^15) (x^15 + x + 1), t = 16, generator of degree 240
// (the minimal polynomials of alpha, alpha^3, .., alpha^31), 30 code bytes over
// 2080 data bytes (a 2048-byte page and its first 32 spare bytes). Data bytes
// enter first to last, each least significant bit first; ecc[j] holds the
// remainder's coefficients of x^(8j) (bit 7) to x^(8j + 7) (bit 0).
#pragma once
#include "lm_types.h"

namespace ecc {
class BchEncoder;
}

constexpr u32 kBootRomDataBytes = 2080;
constexpr u32 kBootRomEccBytes = 30;

class BCH {
 public:
  static constexpr u32 kGenDegree = 240;

  // Binds the shared code; reports on the debug console when it cannot.
  BCH();
  // The one instance, built on first use.
  static const BCH& Instance();

  bool IsValid() const { return m_code != nullptr; }
  // Coefficient of x^i of the generator (0 or 1).
  int GenPolyCoefficient(u32 i) const;
  // Code of data[0..2079] into ecc[0..29]; nothing is written without a code.
  void Encode(const unsigned char* data, unsigned char* ecc) const;

 private:
  const ecc::BchEncoder* m_code;
};

void CalBootRomEcc(const unsigned char* data, unsigned char* ecc);
