#include "bbm/skip/shm_gen_ecc520.h"

#include "bbm/BchEncoder.h"
#include "bbm/RsEncoder.h"

namespace quindel {

bool shm_gen_ecc520(const u8* data, u8* code) {
  const ecc::RsEncoder* rs = ecc::RsCode6From0(0x409);
  if (!rs) return false;
  ecc::RsRegister r;
  for (u32 k = 0; k < kUnitDataBytes; ++k) rs->Feed(r, static_cast<u32>(ecc::kReverseBits8[data[k]]) << 2);
  // The 64-bit string, built from its most significant end.
  u64 s = 0;
  for (u32 i = 0; i < 6; ++i) {
    const u32 sym = rs->Parity(r, 5 - i);  // R0 is the x^5 coefficient
    for (u32 j = 0; j < 10; ++j) s = (s << 1) | ((sym >> j) & 1u);
  }
  for (u32 n = 0; n < kUnitCodeBytes; ++n) code[n] = static_cast<u8>(s >> (56 - 8 * n));
  return true;
}

}  // namespace quindel
