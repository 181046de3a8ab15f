// The two-bit bad-block table of the MTD kind: two bits per block (11 usable,
// 00 bad), a main copy signed "Bbt0" and a mirror signed "1tbB", each followed
// by a version byte. The schemes that write it place the table bytes either
// straight in the main area or in 528-byte sectors (512 data bytes and a
// 16-byte spare slice each).
#pragma once
#include "lm_types.h"

namespace two_bit_table {

enum Kind : int { kMain = 1, kMirror = 2 };

constexpr u32 kSignatureBytes = 4;
constexpr u32 kSectorData = 512;
constexpr u32 kSectorBytes = 528;

// Table byte of block b, and the AND-mask that clears its pair there.
inline u32 ByteOf(u32 blk) { return blk / 4; }
inline u8 BadMask(u32 blk) {
  static const u8 kMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  return kMask[blk % 4];
}
// Bytes the table of `blocks` blocks takes.
inline u32 TableBytes(u32 blocks) { return (blocks + 3) / 4; }

// Clears block b's pair in table bytes (the caller keeps b below the table's blocks).
inline void MarkBad(u8* table, u32 blk) { table[ByteOf(blk)] &= BadMask(blk); }
// Whether block b's pair reads usable (both bits set).
inline bool IsUsable(const u8* table, u32 blk) { return (table[ByteOf(blk)] | BadMask(blk)) == 0xFF; }

// Position of table byte k: straight, or after the spare slices of the
// 528-byte sectors before it.
inline u32 StraightPosition(u32 k) { return k; }
inline u32 SectorPosition(u32 k) { return (k / kSectorData) * kSectorBytes + k % kSectorData; }

// The kind's signature (null for another kind).
const u8* Signature(int kind);
// Writes the kind's signature at `at` and the version right after it; false
// (nothing written) for another kind.
bool PutSignature(u8* at, int kind, u8 version);
// The kind whose signature stands at `at`, or 0.
int KindAt(const u8* at);

}  // namespace two_bit_table
