#include "bbm/imx/BCH_8bits_m13.h"

#include "bbm/BchEncoder.h"

namespace {

constexpr u32 kFieldPoly = 0x201B;
constexpr u32 kT = 8;

}  // namespace

void BCH_8bits_m13(const unsigned char* data, unsigned char* parity, u32 offset) {
  const ecc::BchEncoder* code = ecc::BchCode(kFieldPoly, kT);
  ecc::BchRegister r;
  if (offset == 0) code->Feed(r, data - kImxBchMetaBytes, kImxBchMetaBytes, ecc::BitOrder::kLsbFirst);
  code->Feed(r, data, kImxBchChunkBytes, ecc::BitOrder::kLsbFirst);
  code->Pack(r, parity, kImxBchParityBytes, ecc::ParityPacking::kLsbFirst);
}

void BCH_8bits_m13_EncodePage(unsigned char* page, u32 page_sz_bytes, u32 dev_word_bits) {
  u32 chunks = page_sz_bytes / kImxBchChunkBytes;
  // Never write parity past the buffer.
  while (chunks && kImxBchMetaBytes + kImxBchChunkStride * chunks > page_sz_bytes) --chunks;
  for (u32 j = 0; j < chunks; ++j) {
    unsigned char* chunk = page + kImxBchMetaBytes + kImxBchChunkStride * j;
    BCH_8bits_m13(chunk, chunk + kImxBchChunkBytes, kImxBchChunkBytes * j);
  }
  if (dev_word_bits == 16)
    for (u32 i = 0; i + 1 < page_sz_bytes; i += 2) {
      const unsigned char t = page[i];
      page[i] = page[i + 1];
      page[i + 1] = t;
    }
}
