// The version 2.1 partition model: "QMP Max Partitions" partitions from
// settings numbered from 0, an image header of "QMP Data Offset" (whole raw
// blocks) that is never programmed, the image blocks outside every used
// partition's data window deselected, and per-socket block maps that skip each
// socket's bad blocks inside each partition. Its copies name what differs in a
// V21Variant and the hooks below.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/HostMem.h"
#include "bbm/partition/PartitionSkipWalk.h"
#include "bbm/partition/PartitionRefusal.h"

namespace mark_list {
// 64 entries, the end code last: the default word (5 on 512-byte pages of an
// 8-bit bus, else 0) and "BB Mark position" (halved on a 16-bit bus), LOW_GOOD
// on an 8-bit bus and WORD_GOOD on a 16-bit bus; another width keeps the list
// all SKIP after its error.
extern const MarkLayout kV21Marks;
// The same with the position taken as given on a 16-bit bus.
extern const MarkLayout kV21MarksUnhalved;
}  // namespace mark_list

// A copy's record names its file and what it changes of these defaults, which
// are Qualcomm Multiple Partition v2.1's.
struct V21Variant {
  const char* file;          // file text of the copy's error reports
  // "%d" partition index from 0, "%d" socket label.
  const char* shortage_fmt = "Not enough blocks in partition %d on DUT%d \n";
  // The data offset counts one raw block less (D - 1), the partition lengths
  // drop bit 31, and the settings are echoed to the event log.
  bool multi_format = false;
  // Only the sockets active at power-up get their maps rebuilt.
  bool active_sockets_only = false;
  // Partition 0 is placed block for block without skipping, a bad block there
  // leaving its image block without data on that socket; a socket with block 7
  // listed bad fails once for every used partition from 1 on.
  bool first_in_place = false;
  partition_walk::SkipTest skip_test = partition_walk::kListInOrder;
  const mark_list::MarkLayout* marks = &mark_list::kV21Marks;  // the 64-entry special-mark list
};

class PartitionModelV21 : public BBMgr_Qualcomm {
 public:
  using Variant = V21Variant;
  static constexpr u32 kUnused = 0xFFFFFFFFu;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~PartitionModelV21() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
  // Whether blk has no block on DUT dut.
  static bool Unplaced(const BadBlockMgr& s, u32 blk, int dut);
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  // The socket maps from the lists; a refused scheme maps nothing and fails
  // every socket instead (RefuseAllSockets' answer, else 0).
  int MapBlocks();
  bool Refused() const { return m_refusal.Refused(); }
  bool IsPartitionUsed(u32 n) const { return n < m_num_partitions && m_dwDevicePartitionStartBlock[n] != kUnused; }

  // ---- data (the partition arrays have m_num_partitions entries from the
  // module heap; null while there are none) -----------------------------------
  u32* m_dwDevicePartitionStartBlock = nullptr;
  u32* m_dwDevicePartitionEndBlock = nullptr;
  u32* m_dwPartitionLength = nullptr;
  u32* m_dwPartitionSize = nullptr;
  u32* m_BadBlksInPartition[4] = {nullptr, nullptr, nullptr, nullptr};
  HostMem<u16> m_pSpecialBBmark;
  HostMem<u32> m_dwBlockMap[4];
  u32 m_num_partitions = 0;
  u32 m_data_offset = 0;
  u32 m_data_offset_blocks = 0;

 protected:
  virtual const Variant& Var() const = 0;
  // Further partition arrays a copy keeps, placed behind the model's; ExtraArray(k)
  // is null while there are no partitions.
  virtual u32 ExtraArrays() const { return 0; }
  u32* ExtraArray(u32 k) const;
  // Right after the base Initialize, before the model's settings.
  virtual void BeforeSettings() {}
  // After partition n's Length is read.
  virtual void ReadPartitionMore(u32 /*n*/) {}
  // MapBlocks per socket: the copy's counts cleared, then after partition n's
  // bad count its own checks; true fails the socket with the shortage line.
  virtual void ClearCounts(int /*dut*/) {}
  virtual void CheckAreas(int /*dut*/, u32 /*n*/) {}
  virtual bool OverLimit(int /*dut*/, u32 /*n*/, u32 /*bad*/) const { return false; }

 private:
  // Arrays for `parts` partitions (the earlier ones given back); false when
  // the module heap cannot hold them.
  bool PartitionArrays(u32 parts);
  void ReadPartitions();
  // Two used partitions over the same blocks would put two image blocks on
  // one physical block: the later one is refused.
  void RefuseOverlaps();
  void Refuse(u16 line, const char* text) { m_refusal.Raise(Var().file, line, text); }
  bool ReadRequired(const char* name, u32* value, u16 line) {
    return m_refusal.ReadRequired(*this, name, value, line, Var().file);
  }
  void Select();
  void PlaceFirstInPlace(int dut);
  void MapPartition(int dut, u32 n);
  void Shortage(int dut, u32 n);
  // Blocks [Start, End] hold, 0 for an End below Start.
  u64 Room(u32 n) const;

  u32* m_part_store = nullptr;
  u32 m_store_words = 0;
  partition_refusal::Refusal m_refusal;
};

