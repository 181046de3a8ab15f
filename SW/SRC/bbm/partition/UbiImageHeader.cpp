#include "bbm/partition/UbiImageHeader.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BBMErrors.h"
#include "ose.h"

namespace ubi {
namespace {

// Image bytes [offset, offset + len) into dst; false unless all arrived.
bool ReadImage(FlashProgAPI* api, u32 offset, u8* dst, u32 len) {
  void* p = dst;
  return api->ImageBufGet(offset, &p, len) == len;
}

}  // namespace

void UbiImageHeader::Clear() {
  m_num_partitions = 0;
  std::memset(m_UBIPartition, 0, sizeof m_UBIPartition);
  std::memset(IsUBIFS, 0, sizeof IsUBIFS);
  m_tot_real_img_blks = kHeaderBlocks;
  m_refusal[0] = '\0';
}

bool UbiImageHeader::Refuse(const char* file, int line, const char* fmt, u32 p) {
  Clear();
  std::snprintf(m_refusal, sizeof m_refusal, fmt, static_cast<unsigned>(p));
  bbm_err::Raise(file, bbm_err::kParameter, static_cast<u16>(line), m_refusal);
  return false;
}

bool UbiImageHeader::Load(FlashProgAPI* api, u32 dev_blocks, u32 img_blocks, bool bus16, const char* file,
                          bool indexed_flags, u32 first_block) {
  Clear();
  u8 count[4];
  u8 records[kMaxPartitions * kRecordBytes];
  u8 flags[kMaxPartitions];
  if (!ReadImage(api, kCountOffset, count, sizeof count) ||
      !ReadImage(api, kRecordOffset, records, sizeof records) || !ReadImage(api, kFlagOffset, flags, sizeof flags))
    return Refuse(file, __LINE__, "Image Error: Partition table could not be read.");
  const u32 n = bo::GetLE32(count);
  ose::dbgprintf("m_num_partitions = %d\n", static_cast<int>(n));
  const u32 listed = n < kMaxPartitions ? n : kMaxPartitions;
  ose::dbgprintf("IsUBIFS = ");
  for (u32 p = 0; p < listed; ++p) {
    if (indexed_flags)
      ose::dbgprintf("Part[%d] : 0x%X ", static_cast<int>(p), flags[p]);
    else
      ose::dbgprintf("0x%X ", flags[p]);
  }
  ose::dbgprintf("\n");
  if (n == 0) return Refuse(file, __LINE__, "Image Error: Number of Partitions set to 0.");
  if (n > kMaxPartitions) return Refuse(file, __LINE__, "Image Error: Number of Partitions above 15.");
  if (bus16)
    for (u32 i = 0; i + 1 < sizeof records; i += 2) {
      const u8 t = records[i];
      records[i] = records[i + 1];
      records[i + 1] = t;
    }

  u32 used = 0;
  u64 data_end = kHeaderBlocks;  // where the next partition's data must start
  u64 spare_total = 0;
  for (u32 p = 0; p < n; ++p) {
    const u8* r = records + kRecordBytes * p;
    PartitionRecord rec = {bo::GetLE32(r), bo::GetLE32(r + 4), bo::GetLE32(r + 8), bo::GetLE32(r + 12)};
    ose::dbgprintf("ubi: %d, LStart = %d, LSize = %d, PStart = %d, PSize = %d\n", static_cast<int>(p),
                   static_cast<int>(rec.LStart), static_cast<int>(rec.LSize), static_cast<int>(rec.PStart),
                   static_cast<int>(rec.PSize));
    if (rec.LSize == 0) break;
    // The records follow the image: each partition's data start where the
    // previous one's end, so the spare blocks after the data meet no data.
    if (u64{rec.LStart} + kHeaderBlocks != data_end)
      return Refuse(file, __LINE__, "Image Error: Partition %u is out of image order.", p);
    if (rec.PSize < rec.LSize) return Refuse(file, __LINE__, "Image Error: Partition %u has PSize below LSize.", p);
    if (u64{rec.PStart} + rec.PSize > dev_blocks)
      return Refuse(file, __LINE__, "Image Error: Partition %u exceeds device size.", p);
    if (rec.PStart < first_block)
      return Refuse(file, __LINE__, "Image Error: Partition %u starts in the boot block.", p);
    // Two partitions on one physical block would program it twice.
    for (u32 q = 0; q < p; ++q) {
      const PartitionRecord& o = m_UBIPartition[q];
      if (rec.PStart < o.PStart + o.PSize && o.PStart < rec.PStart + rec.PSize)
        return Refuse(file, __LINE__, "Image Error: Partition %u overlaps an earlier partition.", p);
    }
    data_end += rec.LSize;
    if (data_end > img_blocks) return Refuse(file, __LINE__, "Image Error: Partition %u exceeds image size.", p);
    if (flags[p] == 1) spare_total += rec.PSize - rec.LSize;
    if (data_end + spare_total > 0xFFFFFFFFull)
      return Refuse(file, __LINE__, "Image Error: Partition %u overflows the block count.", p);
    m_UBIPartition[p] = rec;
    IsUBIFS[p] = flags[p];
    used = p + 1;
  }
  if (used == 0) return Refuse(file, __LINE__, "Image Error: Partition 0 has LSize 0.");
  m_num_partitions = used;
  m_tot_real_img_blks = static_cast<u32>(data_end);
  return true;
}

}  // namespace ubi
