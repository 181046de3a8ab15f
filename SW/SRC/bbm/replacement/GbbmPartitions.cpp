#include "bbm/replacement/GbbmPartitions.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"

namespace gbbm {

bool ReadPartitionEntry(BadBlockMgr& m, const PartitionArrays& p, u32 index, const char* file) {
  if (index >= kMaxPartitions) return false;
  static const char* const kFields[4] = {"ID", "Attribute", "Start", "Length"};
  u32* const arrays[4] = {p.id, p.attribute, p.start, p.length};
  for (int f = 0; f < 4; ++f) {
    char name[40];
    std::snprintf(name, sizeof name, "Partition %u %s", static_cast<unsigned>(index + 1), kFields[f]);
    m.SFValueGetPrivate(name, &arrays[f][index], __LINE__, file);
  }
  return true;
}

void ReadPartitionEntries(BadBlockMgr& m, const PartitionArrays& p, u32 count, const char* file) {
  for (u32 i = 0; i < count && i < kMaxPartitions; ++i) ReadPartitionEntry(m, p, i, file);
}

u32 ReadAllPartitions(BadBlockMgr& m, const PartitionArrays& p, const char* file) {
  u32 read = 0;
  while (read < kMaxPartitions && ReadPartitionEntry(m, p, read, file)) ++read;
  if (read < kMaxPartitions) {
    char line[160];
    std::snprintf(line, sizeof line, "Partition info number is %d \n", static_cast<int>(read));
    m.m_flashapi_p->EvtLogWrite(line);
    const u32 last = read ? read - 1 : 0;
    std::snprintf(line, sizeof line,
                  "Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n",
                  static_cast<int>(read), p.id[last], p.attribute[last], p.start[last], p.length[last]);
    m.m_flashapi_p->EvtLogWrite(line);
  }
  return read;
}

u32 CountWithStart(const PartitionArrays& p, u32 read) {
  if (read == 0) return 0;
  u32 n = 1;
  for (u32 i = 0; i < read && i < kMaxPartitions; ++i) n += p.start[i] != 0;
  // Every entry with a start: the count would pass the entries there are.
  return n < read ? n : read;
}

void PutPartitionEntry(u8* record, const PartitionArrays& p, u32 i, u32 block_bytes) {
  if (i >= kMaxPartitions) return;
  u8* e = record + 16 * i;
  bo::PutBE32(e, p.id[i]);
  bo::PutBE32(e + 4, p.attribute[i]);
  bo::PutBE32(e + 8, block_bytes ? p.start[i] / block_bytes : p.start[i]);
  bo::PutBE32(e + 12, block_bytes ? p.length[i] / block_bytes : p.length[i]);
}

void PutPartitionRecord(u8* record, const PartitionArrays& p, u32 n) {
  for (u32 i = 0; i < n && i < kMaxPartitions; ++i) PutPartitionEntry(record, p, i, 0);
}

void PutXsrParti(u8* main, u32 main_bytes, u32 version, u32 count, const u8* record) {
  if (main_bytes < 16) return;
  std::memcpy(main, "XSRPARTI", 8);
  bo::PutLE32(main + 8, version);
  bo::PutLE32(main + 12, count);
  const u32 fit = (main_bytes - 16) / 16;
  for (u32 i = 0; i < count && i < kMaxPartitions && i < fit; ++i)
    for (u32 w = 0; w < 4; ++w) bo::PutLE32(main + 16 + 16 * i + 4 * w, bo::GetBE32(record + 16 * i + 4 * w));
}

}  // namespace gbbm
