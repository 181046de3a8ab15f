#include "bbm/Crc32.h"

namespace crc {
namespace {

struct Table {
  u32 v[256];
  constexpr Table() : v() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      v[i] = c;
    }
  }
};
constexpr Table kTable;

}  // namespace

u32 Crc32(u32 crc, const u8* data, size_t len) {
  for (size_t i = 0; i < len; ++i) crc = kTable.v[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

}  // namespace crc
