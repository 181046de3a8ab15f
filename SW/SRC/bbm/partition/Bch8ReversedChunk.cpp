#include "bbm/partition/Bch8ReversedChunk.h"

#include <cstring>

#include "bbm/BchEncoder.h"

namespace bch8rc {
namespace {
constexpr u32 kPoly = 0x201B;  // x^13 + x^4 + x^3 + x + 1
}  // namespace

void ChunkCode(const u8* chunk, u8* code) {
  const ecc::BchEncoder* bch = ecc::BchCode(kPoly, 8);
  ecc::BchRegister r;
  // Reversing the chunk and shifting it out from its end takes byte 0 bit 0
  // first: the chunk in its own order, least significant bit first.
  bch->Feed(r, chunk, kChunkBytes, ecc::BitOrder::kLsbFirst);
  bch->Pack(r, code, kCodeBytes, ecc::ParityPacking::kLsbFirst);
}

void SpareCode(const u8* main, u32 main_bytes, u8* spare, u32 spare_bytes) {
  const u32 chunks = (main_bytes + kChunkBytes - 1) / kChunkBytes;
  for (u32 k = 0; k < chunks; ++k) {
    const u32 at = kSpareOffset + kCodeBytes * k;
    if (at + kCodeBytes > spare_bytes) break;
    const u32 from = kChunkBytes * k;
    const u32 n = main_bytes - from < kChunkBytes ? main_bytes - from : kChunkBytes;
    if (n == kChunkBytes) {
      ChunkCode(main + from, spare + at);
    } else {
      u8 chunk[kChunkBytes];
      std::memset(chunk, 0xFF, sizeof chunk);
      std::memcpy(chunk, main + from, n);
      ChunkCode(chunk, spare + at);
    }
  }
}

}  // namespace bch8rc
