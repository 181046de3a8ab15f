#include "bbm/reserved/enc_reg.h"

#include "bbm/BchEncoder.h"

namespace pocketmory {
namespace {

// The t = 4 generator of GF(2^13) times (x + 1); byte-step table built once.
struct Code53 {
  u64 table[256] = {};
  ecc::BchEncoder enc;
  bool ok = false;
  Code53() {
    const ecc::BchEncoder* base = ecc::BchCode(0x201B, 4);
    if (!base || base->Degree() + 1 != kParityBits) return;
    u64 g[ecc::kBchMaxWords + 1] = {};
    for (u32 i = 0; i <= base->Degree(); ++i)
      if (base->GeneratorCoefficient(i)) g[0] ^= (u64{1} << i) | (u64{1} << (i + 1));
    ok = enc.Init(g, kParityBits, 8, 1, table);
  }
  static const ecc::BchEncoder* Get() {
    static const Code53 code;
    return code.ok ? &code.enc : nullptr;
  }
};

}  // namespace

bool enc_reg(u32 length, const u8* data, u8* parity) {
  const ecc::BchEncoder* bch = Code53::Get();
  if (!bch) return false;
  ecc::BchRegister r;
  bch->Feed(r, data, length, ecc::BitOrder::kMsbFirst);
  bch->Pack(r, parity, kParityBytes, ecc::ParityPacking::kMsbFirst);
  return true;
}

bool enc_mult(u8 f, u8* out) { return enc_reg(1, &f, out); }

}  // namespace pocketmory
