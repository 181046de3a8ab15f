// Pieces shared by the skip schemes that keep the image's partition layout:
// the "SMP Partition ..." reader, the placement of a partition's logical
// blocks on its good blocks (singly or in pairs), the block maps and the
// shortage report.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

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
// absent setting raises its missing-parameter error and keeps the entry. What
// is refused is answered (null: nothing): a count above capacity (553, count
// 0, nothing more read), an End at or beyond the device (553 for each, the
// others still read); the scheme cannot place the image then.
const char* ReadSmp(BadBlockMgr& s, Unit unit, u32* count, const SmpArrays& a, const char* file);
constexpr char kCountRefused[] = "Parameter out of range: SMP Partition Number ";
constexpr char kEndRefused[] = "Partition End Address exceeds device size.";

// Whether entry i can hold its image blocks at all: End not below Start and
// Length not above Size.
bool Fits(const SmpArrays& a, u32 i);

// Places logical blocks of one socket on ascending physical blocks, skipping
// its listed ones. Map entries at or beyond the device are never touched; a
// physical block walked past the device is stored as walked.
class Placer {
 public:
  Placer(u32* map, const BadBlockMgr& s, int dut) : m_map(map), m_s(s), m_dut(dut), m_n(s.ListedCount(dut)) {}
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
  u32 Listed(u32 at) const { return m_s.ListedBlock(m_dut, at); }
  void Store(u32 k, u64 phys);

  u32* m_map;
  const BadBlockMgr& m_s;
  int m_dut;
  u32 m_n;
  u64 m_phys = 0;
  u32 m_at = 0;
};

// The map of `blocks` entries from the host when it has none yet; every entry
// unmapped. False when the host has no memory.
bool AllocMap(HostMem<u32>& map, FlashProgAPI* host, u32 blocks);
// Every entry unmapped.
void ClearMap(u32* map, u32 blocks);

// The shortage line of partition part (from 0) for DUT dut, by fmt with the
// partition and the socket label, and the socket failed. False when no socket
// is left.
bool FailShortage(BadBlockMgr& s, const char* fmt, u32 part, int dut);

}  // namespace skip_partition
