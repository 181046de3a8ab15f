// The HiFFS map sector: 512 bytes at the start of a map-block page telling the
// file system which reserved block is free, a map block, bad, or which bad
// block it replaces. Little-endian u32 fields.
#pragma once
#include "lm_types.h"

class BadBlockMgr;

namespace hiffs {

constexpr u32 kMagic = 0x5DB3C70E;
constexpr u32 kSectorBytes = 512;
constexpr u32 kEntries = 120;
constexpr u32 kFree = 0x00FFFFFF;
constexpr u32 kMapBlock = 0x00FFFFFC;
constexpr u32 kBad = 0x00FFFFF9;
constexpr u32 kBeyond = 0xFFFFFFFF;
// Bytes of the entries and of the reserved zeros.
constexpr u32 kEntriesAt = 12;
constexpr u32 kZerosAt = kEntriesAt + 4 * kEntries;  // 492
constexpr u32 kChecksumAt = 508;

// Writes the sector into out[0 .. 511]: magic, sequence, index, the 120
// entries (entries[k] for k < n, kBeyond after), 16 zero bytes, checksum.
void WriteSector(u8* out, u32 sequence, u32 index, const u32* entries, u32 n);
// The sum of the 127 words before the checksum.
u32 Checksum(const u8* sector);

// The replacement walk both HiFFS schemes share: from `candidate`, one pass
// over DUT dut's list from its last entry to its first, one block down at each
// entry equal to the candidate (the list is ascending, the walk descending).
u32 SkipListedDown(const BadBlockMgr& s, int dut, u32 candidate);

}  // namespace hiffs
