#include "bbm/partition/Bch8ReversedChunk.h"

#include "bbm/BchEncoder.h"

namespace bch8rc {
namespace {
constexpr u32 kPoly = 0x201B;  // x^13 + x^4 + x^3 + x + 1
}  // namespace

void ChunkCode(const u8* chunk, u32 len, u8* code) {
  const ecc::BchEncoder* bch = ecc::BchCode(kPoly, 8);
  ecc::BchRegister r;
  // Reversing the chunk and shifting it out from its end takes byte 0 bit 0
  // first: the chunk in its own order, least significant bit first.
  bch->Feed(r, chunk, len, ecc::BitOrder::kLsbFirst);
  bch->Pack(r, code, kCodeBytes, ecc::ParityPacking::kLsbFirst);
}

}  // namespace bch8rc
