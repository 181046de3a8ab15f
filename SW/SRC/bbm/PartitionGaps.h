// The gap announcement of the sixteen-partition model over any partition
// table: the blocks before each used partition and after the last one's image
// data carry no image data and are switched off for programming, highest first.
#pragma once
#include "ProgAPI.h"

namespace partition_gaps {

constexpr u32 kUnused = 0xFFFFFFFFu;

struct Table {
  u32 parts;           // entries of the arrays
  const u32* start;    // kUnused: partition not used
  const u32* length;   // image blocks from Start
  u32* gaps;           // receives each partition's gap
  const u32* end = nullptr;  // last blocks; needed without the tail
  // First block of each partition's image data (null: its Start); a partition
  // filled from its End down keeps its data at End - Length + 1 .. End.
  const u32* data_start = nullptr;
};

// Called right after partition n's gap is stored.
typedef void (*GapNoted)(void* ctx, u32 n);

// Partitions from the last down to 0: the gap before a used partition's image
// data counts from the image data of the used partition before it (none:
// block 0); after
// the last used partition, up to the device end; with no partition used, the
// whole device. `tail_and_updates`: the tail after the last entry's image
// data is switched off too, and one SectorSelectUpdate follows each partition;
// without it, the blocks after the last entry's End (which belong to no
// partition and have no block) are switched off.
void Announce(FlashProgAPI* host, u32 dev_blocks, const Table& t, bool tail_and_updates,
              GapNoted noted = nullptr, void* ctx = nullptr);

}  // namespace partition_gaps
