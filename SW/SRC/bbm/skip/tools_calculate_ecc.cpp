#include "bbm/skip/tools_calculate_ecc.h"

#include "ByteOrder.h"
#include "bbm/Hamming.h"

u32 tools_calculate_ecc(const unsigned char* data, u32 len) {
  const ecc::HammingSums s = ecc::HammingSum(data, len);
  const u32 bits = len > 4 ? 7 : 2;
  u32 lines = 0;
  for (u32 b = 0; b < bits; ++b) lines |= (ecc::LineEven(s, b) | ecc::LineOdd(s, b) << 1) << (2 * b);
  return ecc::ColumnParities(s.columns) << 16 | lines;
}

void tools_store_ecc(unsigned char* out, u32 code) { bo::PutBE32(out, code & 0xFFFFFFu); }
