#include "bbm/skip/SkipPartition.h"

#include <cstdio>

#include "LM_Phapi.h"

using namespace AlgorithmTypes;

namespace skip_partition {

namespace {
void Raise(u32 code, int line, const char* file, const char* text) {
  LM_Phapi::ExcErrorMsg(code, static_cast<u16>(line), file, text);
}
}  // namespace

bool ReadSmp(BadBlockMgr& s, Unit unit, u32* count, const SmpArrays& a, const char* file) {
  u32 n = *count;
  s.SFValueGetPrivate("SMP Partition Number", &n, static_cast<u16>(__LINE__), file);
  if (n > a.capacity) {
    Raise(553, __LINE__, file, "Parameter out of range: SMP Partition Number ");
    *count = 0;
    return false;
  }
  *count = n;
  const u64 unit_size = unit == Unit::kPages ? s.m_pages_per_blk
                                             : static_cast<u64>(s.m_pages_per_blk) * s.m_mainarea_sz_bytes;
  if (unit_size == 0) return true;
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
    if (a.end[i] > s.m_dev_blocks) Raise(553, __LINE__, file, "Partition End Address exceeds device size.");
  }
  return true;
}

bool Fits(const SmpArrays& a, u32 i) { return a.end[i] >= a.start[i] && a.length[i] <= a.size[i]; }

List ListOf(const BadBlockMgr& s, int dut) {
  const u32 n = s.m_bad_blk_cnt[dut] < s.m_bad_blk_list_len ? s.m_bad_blk_cnt[dut] : s.m_bad_blk_list_len;
  return List{s.m_bad_blk_table[dut], s.m_bad_blk_table[dut] ? n : 0};
}

u32 CountListed(const List& l, u32 lo, u32 hi) {
  u32 n = 0;
  for (u32 k = 0; k < l.n; ++k)
    if (l.e[k].bad_blk >= lo && l.e[k].bad_blk <= hi) ++n;
  return n;
}

bool IsListed(const List& l, u32 blk) { return CountListed(l, blk, blk) != 0; }

void Placer::PassBelow(u64 phys) {
  while (m_at < m_list.n && m_list.e[m_at].bad_blk < phys) ++m_at;
}

void Placer::Store(u32 k, u64 phys) {
  if (k < m_dev) m_map[k] = phys < m_dev ? static_cast<u32>(phys) : BadBlockMgr::kNoBlock;
}

void Placer::Normal(u32 k) {
  PassBelow(m_phys);
  while (m_at < m_list.n && m_list.e[m_at].bad_blk == m_phys) {
    ++m_phys;
    ++m_at;
  }
  Store(k, m_phys);
  ++m_phys;
}

void Placer::Pair(u32 k) {
  for (;;) {
    PassBelow(m_phys);
    const bool bad = m_at < m_list.n && m_list.e[m_at].bad_blk <= m_phys + 1;
    if (!bad) break;
    m_phys += 2;
  }
  Store(k, m_phys);
  Store(k + 1, m_phys + 1);
  m_phys += 2;
  // Later listed blocks are still recognised even when both blocks of a pair were bad.
  PassBelow(m_phys);
}

u32* AllocMap(FlashProgAPI* host, u32 blocks) {
  u32* map = static_cast<u32*>(host->MemAlloc(blocks * 4));
  for (u32 b = 0; map && b < blocks; ++b) map[b] = BadBlockMgr::kNoBlock;
  return map;
}

bool FailSocket(FlashProgAPI* host, const char* line, int dut) {
  host->EvtLogWrite(line);
  return host->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << dut), 0, 1);
}

bool FailShortage(FlashProgAPI* host, const char* fmt, u32 part, int dut) {
  char line[96];
  std::snprintf(line, sizeof line, fmt, static_cast<int>(part), static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)));
  return FailSocket(host, line, dut);
}

int RefuseAll(FlashProgAPI* host, const char* reason) {
  bool alive = true;
  for (int dut = 0; dut < MAX_SOCKET_NUM; ++dut)
    if (!FailSocket(host, reason, dut)) alive = false;
  return alive ? 0 : 1;
}

}  // namespace skip_partition
