#include "bbm/skip/SkipPartition.h"

#include <cstdio>

#include "bbm/BBMErrors.h"

namespace skip_partition {

const char* ReadSmp(BadBlockMgr& s, Unit unit, u32* count, const SmpArrays& a, const char* file) {
  u32 n = *count;
  s.SFValueGetPrivate("SMP Partition Number", &n, static_cast<u16>(__LINE__), file);
  if (n > a.capacity) {
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, kCountRefused);
    *count = 0;
    return kCountRefused;
  }
  *count = n;
  const u64 unit_size = unit == Unit::kPages ? s.m_pages_per_blk
                                             : static_cast<u64>(s.m_pages_per_blk) * s.m_mainarea_sz_bytes;
  if (unit_size == 0) return nullptr;
  const char* refused = nullptr;
  for (u32 i = 0; i < n; ++i) {
    char name[48];
    u32 v = 0;
    std::snprintf(name, sizeof name, "SMP Partition %u Start", i + 1);
    if (s.SFValueGetPrivate(name, &v, static_cast<u16>(__LINE__), file)) a.start[i] = static_cast<u32>(v / unit_size);
    std::snprintf(name, sizeof name, "SMP Partition %u End", i + 1);
    if (s.SFValueGetPrivate(name, &v, static_cast<u16>(__LINE__), file)) {
      // A byte address names the partition's last byte, a page address any page of its last block.
      a.end[i] = unit == Unit::kPages ? static_cast<u32>(v / unit_size)
                                      : static_cast<u32>((static_cast<u64>(v) + 1) / unit_size - 1);
    }
    std::snprintf(name, sizeof name, "SMP Partition %u Length", i + 1);
    if (s.SFValueGetPrivate(name, &v, static_cast<u16>(__LINE__), file))
      a.length[i] = static_cast<u32>((v + unit_size - 1) / unit_size);
    a.size[i] = a.end[i] - a.start[i] + 1;
    // End is inclusive: an End at the device size (the page count given as
    // End) already names a block the device lacks, and the partition's last
    // blocks would walk off the device unprogrammed.
    if (a.end[i] >= s.m_dev_blocks) {
      bbm_err::Raise(file, bbm_err::kParameter, __LINE__, kEndRefused);
      refused = kEndRefused;
    }
  }
  return refused;
}

bool Fits(const SmpArrays& a, u32 i) { return a.end[i] >= a.start[i] && a.length[i] <= a.size[i]; }

void Placer::PassBelow(u64 phys) {
  while (m_at < m_n && Listed(m_at) < phys) ++m_at;
}

void Placer::Store(u32 k, u64 phys) {
  if (k < m_s.m_dev_blocks) m_map[k] = phys < BadBlockMgr::kNoBlock ? static_cast<u32>(phys) : BadBlockMgr::kNoBlock;
}

void Placer::Normal(u32 k) {
  PassBelow(m_phys);
  while (m_at < m_n && Listed(m_at) == m_phys) {
    ++m_phys;
    ++m_at;
  }
  Store(k, m_phys);
  ++m_phys;
}

void Placer::Pair(u32 k) {
  for (;;) {
    PassBelow(m_phys);
    if (m_at >= m_n || Listed(m_at) > m_phys + 1) break;
    m_phys += 2;
  }
  Store(k, m_phys);
  Store(k + 1, m_phys + 1);
  m_phys += 2;
  // Later listed blocks are still recognised even when both blocks of a pair were bad.
  PassBelow(m_phys);
}

bool AllocMap(HostMem<u32>& map, FlashProgAPI* host, u32 blocks) {
  if (!map) map.Alloc(host, blocks);
  if (map) ClearMap(map, blocks);
  return map != nullptr;
}

void ClearMap(u32* map, u32 blocks) {
  for (u32 b = 0; b < blocks; ++b) map[b] = BadBlockMgr::kNoBlock;
}

bool FailShortage(BadBlockMgr& s, const char* fmt, u32 part, int dut) {
  char line[96];
  std::snprintf(line, sizeof line, fmt, static_cast<int>(part), static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)));
  return s.FailSocket(dut, line) == 0;
}

}  // namespace skip_partition
