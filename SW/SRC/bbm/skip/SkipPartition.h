// Pieces shared by the skip schemes that keep the image's partition layout:
// the "SMP Partition ..." reader, the placement of a partition's logical
// blocks on its good blocks (singly or in pairs), and the socket reports.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace skip_partition {

// The unit of the partition settings: page addresses, or byte addresses of the
// main area (End then names the partition's last byte).
enum class Unit : u8 { kPages, kMainBytes };

// Partition arrays of `capacity` entries that the reader fills.
struct SmpArrays {
  u32* start;
  u32* end;
  u32* length;
  u32* size;
  u32 capacity;
};

// Reads "SMP Partition Number" into count, then partitions 1 .. count into
// entries 0 .. count - 1 (Start, End, Length; Size = End - Start + 1). An
// absent setting raises its missing-parameter error and keeps the entry. A
// count above capacity is refused: 553 "Parameter out of range: SMP Partition
// Number ", count 0, false. An End beyond the device raises 553.
bool ReadSmp(BadBlockMgr& s, Unit unit, u32* count, const SmpArrays& a, const char* file);

// Whether entry i can hold its image blocks at all: End not below Start and
// Length not above Size.
bool Fits(const SmpArrays& a, u32 i);

// A socket's listed bad blocks and how many of them there are.
struct List {
  const BadBlockMgr::BadBlkTable* e;
  u32 n;
};
List ListOf(const BadBlockMgr& s, int dut);
// Listed blocks b with lo <= b <= hi.
u32 CountListed(const List& l, u32 lo, u32 hi);
// Whether blk is listed.
bool IsListed(const List& l, u32 blk);

// Places logical blocks on ascending physical blocks, skipping listed ones.
// Map entries at or beyond the device are never touched, and a physical block
// past the device is stored as none.
class Placer {
 public:
  Placer(u32* map, u32 dev_blocks, const List& list) : m_map(map), m_dev(dev_blocks), m_list(list) {}
  // Physical placement restarts at phys, the list from its first entry.
  void Begin(u32 phys) {
    m_phys = phys;
    m_at = 0;
  }
  // One logical block on the next good block.
  void Normal(u32 k);
  // Logical k, k + 1 on the next physical pair without a listed block.
  void Pair(u32 k);

 private:
  void PassBelow(u64 phys);
  void Store(u32 k, u64 phys);

  u32* m_map;
  u32 m_dev;
  List m_list;
  u64 m_phys = 0;
  u32 m_at = 0;
};

// A block map of `blocks` entries from the host, every entry unmapped; null
// when the host has no memory.
u32* AllocMap(FlashProgAPI* host, u32 blocks);

// Writes line to the event log and fails the socket of DUT dut (operation 6,
// address 0, data 1). False when no socket is left.
bool FailSocket(FlashProgAPI* host, const char* line, int dut);
// The shortage line "Not enough blocks in partition %d on DUT%d \n" (or
// another format with the same two numbers) for partition part and DUT dut.
bool FailShortage(FlashProgAPI* host, const char* fmt, u32 part, int dut);

// A scheme that cannot work fails every socket at each power-up with its
// reason; 1 when no socket is left, else 0.
int RefuseAll(FlashProgAPI* host, const char* reason);

}  // namespace skip_partition
