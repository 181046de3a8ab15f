/*
 * Two independent check words over a byte buffer: a table-driven CRC and an XOR over the positions
 * of set bits.
 */
#include "bbm/skip/CalculateECC_SpareArea.h"

#include "ByteOrder.h"

namespace hcc_effs {

namespace {

struct CrcTable {
  u32 t[256];
  constexpr CrcTable() : t{} {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0x84088000u : c >> 1;
      t[i] = c;
    }
  }
};

constexpr CrcTable kTable;

}  // namespace

u32 BbPageCrc(const u8* data, u32 len) {
  u32 c = 1;
  // With len 0 the start value 1 is returned.
  for (u32 k = 0; k < len; ++k) c = (c >> 8) ^ kTable.t[(c ^ data[k]) & 0xFFu];
  return c;
}

void CalculateECC_SpareArea(u8* out, const u8* data, u32 len) {
  u32 sum = 0;
  // Only whole words count; a tail of one to three bytes is ignored.
  for (u32 w = 0; w + 4 <= len; w += 4) {
    const u32 v = bo::GetLE32(data + w);
    // The byte offset w gives 8w = 32 bits per word, so bit 0 of the second word adds 33 * 0xFFFF.
    for (u32 j = 0; j < 32; ++j)
      if (v & (1u << j)) sum ^= (8u * w + j + 1u) * 0xFFFFu;
  }
  bo::PutLE32(out, sum);
}

}  // namespace hcc_effs
