// Partition entries of the GBBM v2.2 and XSR members: up to 31 entries of the
// settings "Partition N ID", "... Attribute", "... Start" and "... Length"
// (names formed when read), the 496-byte partition record built from them,
// and the "XSRPARTI" partition-information page.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace gbbm {

constexpr u32 kMaxPartitions = 31;
constexpr u32 kPartitionRecordBytes = kMaxPartitions * 16;

// The four per-entry arrays of a member, each kMaxPartitions long.
struct PartitionArrays {
  u32* id;
  u32* attribute;
  u32* start;
  u32* length;
};

// Reads the four settings of partition index + 1 into `index`; an absent one
// raises the missing-parameter error and keeps its value. True when all four
// reads came back (the host's error channel returns).
bool ReadPartitionEntry(BadBlockMgr& m, const PartitionArrays& p, u32 index, const char* file);
// Partitions 1 to `count` (at most 31).
void ReadPartitionEntries(BadBlockMgr& m, const PartitionArrays& p, u32 count, const char* file);
// All 31, guarded: should a read not come back the reading stops there and
// two event-log lines name the entries read and the last one. Answers the
// entries read.
u32 ReadAllPartitions(BadBlockMgr& m, const PartitionArrays& p, const char* file);

// Entries the partition page lists: one for partition 1, and one more for each
// of partitions 1 to `read` with a nonzero start (never more than the entries read).
u32 CountWithStart(const PartitionArrays& p, u32 read);

// Entry i into the record (processor order), start and length divided by
// `block_bytes` (bytes to blocks) unless it is 0.
void PutPartitionEntry(u8* record, const PartitionArrays& p, u32 i, u32 block_bytes);
// Entries 0 to n - 1, as given.
void PutPartitionRecord(u8* record, const PartitionArrays& p, u32 n);

// The partition page over `main`: "XSRPARTI", `version`, `count` and the
// first `count` entries of the record (at most 31 and what `main_bytes`
// holds), little-endian; other bytes are left as they are.
void PutXsrParti(u8* main, u32 main_bytes, u32 version, u32 count, const u8* record);

}  // namespace gbbm
