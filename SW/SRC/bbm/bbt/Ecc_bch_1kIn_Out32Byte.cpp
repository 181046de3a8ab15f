#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"

#include <cstring>

#include "bbm/BchEncoder.h"

namespace {

constexpr u32 kFieldPoly = 0x402B;
constexpr u32 kT = 18;

}  // namespace

void Ecc_bch_1kIn_Out32Byte(const unsigned char* data, unsigned char* parity) {
  const ecc::BchEncoder* code = ecc::BchCode(kFieldPoly, kT);
  ecc::BchRegister r;
  code->Feed(r, data, kBch18UnitBytes, ecc::BitOrder::kLsbFirst);
  code->Pack(r, parity, kBch18ParityBytes, ecc::ParityPacking::kLsbFirst);
}

void GenEccReConstruct(unsigned char* page) {
  unsigned char p0[kBch18ParityBytes], p1[kBch18ParityBytes];
  Ecc_bch_1kIn_Out32Byte(page, p0);
  Ecc_bch_1kIn_Out32Byte(page + kBch18UnitBytes, p1);
  std::memmove(page + kBch18UnitBytes + kBch18ParityBytes, page + kBch18UnitBytes, kBch18UnitBytes);
  std::memcpy(page + kBch18UnitBytes, p0, kBch18ParityBytes);
  std::memcpy(page + 2 * kBch18UnitBytes + kBch18ParityBytes, p1, kBch18ParityBytes);
}
