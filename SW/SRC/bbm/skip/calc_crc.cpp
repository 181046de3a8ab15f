#include "bbm/skip/calc_crc.h"

namespace zarnwick {

namespace {

struct CrcTable {
  u32 t[256];
  constexpr CrcTable() : t{} {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
  }
};

// Built once at compile time: the same table the page's every build would make.
constexpr CrcTable kTable;

}  // namespace

u32 crctab(u32 i) { return kTable.t[i & 0xFFu]; }

u32 calc_crc(const u8* buf, u32 len) {
  u32 reg = 0;
  const u32 head = len < 4 ? len : 4;
  for (u32 k = 0; k < head; ++k) reg = (reg << 8) | buf[k];
  reg = ~reg;
  for (u32 k = head; k < len; ++k) reg = ((reg << 8) | buf[k]) ^ kTable.t[reg >> 24];
  return ~reg;
}

}  // namespace zarnwick
