/*
 * Builds the map sector and finds the next unlisted replacement block.
 */
#include "bbm/reserved/HiffsMapSector.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/BadBlockMgr.h"

namespace hiffs {

u32 Checksum(const u8* sector) {
  u32 sum = 0;
  for (u32 at = 0; at < kChecksumAt; at += 4) sum += bo::GetLE32(sector + at);
  return sum;
}

void WriteSector(u8* out, u32 sequence, u32 index, const u32* entries, u32 n) {
  bo::PutLE32(out, kMagic);
  bo::PutLE32(out + 4, sequence);
  bo::PutLE32(out + 8, index);
  for (u32 k = 0; k < kEntries; ++k) bo::PutLE32(out + kEntriesAt + 4 * k, k < n ? entries[k] : kBeyond);
  std::memset(out + kZerosAt, 0, kChecksumAt - kZerosAt);
  // Must come last, as it sums the bytes written above, modulo 2^32.
  bo::PutLE32(out + kChecksumAt, Checksum(out));
}

u32 SkipListedDown(const BadBlockMgr& s, int dut, u32 candidate) {
  // With 1020, 1022 and 1023 listed, candidate 1023 moves to 1022, then 1021, which is returned.
  for (u32 k = s.ListedCount(dut); k-- > 0;)
    if (s.ListedBlock(dut, k) == candidate) --candidate;
  return candidate;
}

}  // namespace hiffs
