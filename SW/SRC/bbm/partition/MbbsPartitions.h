// The "ALG_MBBS" partition table of the multi-strategy partition schemes and
// their group placements: the sixteen partitions read from the settings, a
// group placed in place unit by unit (a unit of blocks that cannot be used is
// simply not programmed on that socket), and a group that skips bad blocks
// inside each partition as the partition model does.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/partition/PartitionRefusal.h"

namespace mbbs {

constexpr u32 kParts = 16;
constexpr u32 kUnused = 0xFFFFFFFFu;

// A scheme's partition arrays, kParts entries each; an unused partition holds
// kUnused in all four.
struct Table {
  u32* start;
  u32* end;  // Start + Size - 1
  u32* length;
  u32* size;
  bool Used(u32 n) const { return n < kParts && start[n] != kUnused; }
};

// "ALG_MBBS: Partition %d Start/Length/Size" for every partition (errors under
// `file`). Length above Size, a partition from the third on over its
// predecessor or one ending past the device would leave image data unwritten:
// refused (Length cut to Size, the partition not used).
void ReadPartitions(BadBlockMgr& s, const Table& t, const char* file, partition_refusal::Refusal& refusal);

// How a group is placed in place: each partition from its Start in units of
// `unit` blocks, every block that gets data on its own physical block.
struct InPlaceRule {
  u32 unit;
  // A unit is used only when all its blocks are good (else each good block is).
  bool whole_units;
  // Every unit needs a usable block (else the partition needs one usable unit).
  bool every_unit;
  // The last unit covers `unit` blocks even past End (else units end at End).
  bool last_unit_past_end;
  // A partition that is not used fails the socket (else it is passed over).
  bool unused_fails;
};

// Partitions first to last of DUT `dut` by `rule` over its flags (1 = listed
// bad) into its map; no entry at or past the device end is written. The first
// partition without room writes the shortage line, fails the socket and ends
// the group for it.
void PlaceInPlace(BadBlockMgr& s, const Table& t, const InPlaceRule& rule, int dut, u32 first, u32 last,
                  const unsigned char* flags, u32* map);

// Used partitions first to 15 of DUT `dut` by the skip walk; a partition with
// more listed bad blocks than Size - Length fails the socket and is still
// placed (assertions under `file`).
void PlaceSkipping(BadBlockMgr& s, const Table& t, int dut, u32 first, u32* map, const char* file);

// "Not enough blocks in partition %d on SKT %d " and the socket's failure.
void Short(BadBlockMgr& s, int dut, u32 n);

}  // namespace mbbs
