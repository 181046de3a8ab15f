// The partition table at the start of a UBI image: the partition count at
// byte 4, fifteen records {LStart, LSize, PStart, PSize} from byte 512 and one
// UBI flag byte per partition from byte 752, every number little-endian.
// Everything here is outside input: Load refuses a table that would make a
// later step index or size anything wrongly, and the schemes then map nothing.
#pragma once
#include "ProgAPI.h"
#include "lm_types.h"

namespace ubi {

struct PartitionRecord {
  u32 LStart;  // first image block of the data, counted after the header block
  u32 LSize;   // image blocks of data
  u32 PStart;  // first physical block
  u32 PSize;   // physical blocks; PSize - LSize of them are spare
};

class UbiImageHeader {
 public:
  static constexpr u32 kMaxPartitions = 15;
  static constexpr u32 kHeaderBlocks = 1;
  static constexpr u32 kCountOffset = 4;
  static constexpr u32 kRecordOffset = 512;
  static constexpr u32 kRecordBytes = 16;
  static constexpr u32 kFlagOffset = 752;

  // Reads and checks the table (three image reads). indexed_flags: the
  // "IsUBIFS = " trace names each flag's partition; physical blocks below
  // first_block belong to the scheme (a boot block). Accepted:
  // true. Refused: error 553 with its reason raised against `file`, no
  // partitions, false.
  bool Load(FlashProgAPI* api, u32 dev_blocks, u32 img_blocks, bool bus16, const char* file,
            bool indexed_flags, u32 first_block = 0);
  void Clear();

  // Why the last Load refused the table ("" when it was accepted).
  const char* Refusal() const { return m_refusal; }
  // Partitions in use: the records before the first one with LSize 0.
  u32 Count() const { return m_num_partitions; }
  const PartitionRecord& Part(u32 p) const { return m_UBIPartition[p]; }
  bool IsUbi(u32 p) const { return IsUBIFS[p] == 1; }
  // 1 + the data blocks of every partition: the first block after the image data.
  u32 DataEnd() const { return m_tot_real_img_blks; }
  // Logical blocks the partitions' data hold: [LStart + 1, LStart + 1 + LSize).
  static u32 FirstDataBlock(const PartitionRecord& r) { return r.LStart + kHeaderBlocks; }
  static u32 DataBlockEnd(const PartitionRecord& r) { return r.LStart + kHeaderBlocks + r.LSize; }

 private:
  bool Refuse(const char* file, int line, const char* fmt, u32 p = 0);

  u32 m_num_partitions = 0;
  PartitionRecord m_UBIPartition[kMaxPartitions] = {};
  u8 IsUBIFS[kMaxPartitions] = {};
  u32 m_tot_real_img_blks = kHeaderBlocks;
  char m_refusal[80] = {};
};

}  // namespace ubi
