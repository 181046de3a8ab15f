// The multiple-partition model: up to MAX partitions from the settings, the
// announcement of blocks that carry no image data, per-socket block maps that
// skip bad blocks inside each partition, and the per-partition bad-block limit.
// A partition scheme carries it by deriving from MPFModelOn<its skip base> and
// naming its variant (setting names, partition count, announcement, shortage
// text, mark layout). MPFModel is the model on BBMgr_Qualcomm, the base of the
// Qualcomm-style carriers; a scheme built on BBMgr_Skip takes
// MPFModelOn<BBMgr_Skip> and so writes no BBMgr_Qualcomm destructor line.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/HostMem.h"

struct MPFVariant {
  enum AnnounceStyle : u32 {
    // Gap blocks before each used partition and after the last one's image
    // data, switched off, one SectorSelectUpdate per partition.
    ANNOUNCE_GAPS = 0,
    // The same gaps without the tail after partition MAX and without updates.
    ANNOUNCE_GAPS_NO_TAIL = 1,
    // Every block off, then each used partition's image blocks on, one update.
    ANNOUNCE_ALL = 2,
  };

  const char* file;           // file text of the carrier's error reports
  const char* start_fmt;      // setting names, "%d" = partition number from 1
  const char* end_fmt;
  const char* length_fmt;
  u32 max_parts;              // 16 (or 256)
  const char* shortage_fmt;   // "%d" partition index from 0, "%d" socket label
  // ANNOUNCE_ALL also refuses a Start or Start + Length beyond the device.
  AnnounceStyle announce;
  // The special-mark list, built at the first Initialize (null: none).
  const mark_list::MarkLayout* marks;
};

template <class Base>
class MPFModelOn : public Base {
 public:
  using Variant = MPFVariant;
  using AnnounceStyle = MPFVariant::AnnounceStyle;
  static constexpr AnnounceStyle ANNOUNCE_GAPS = MPFVariant::ANNOUNCE_GAPS;
  static constexpr AnnounceStyle ANNOUNCE_GAPS_NO_TAIL = MPFVariant::ANNOUNCE_GAPS_NO_TAIL;
  static constexpr AnnounceStyle ANNOUNCE_ALL = MPFVariant::ANNOUNCE_ALL;

  static constexpr u32 kUnused = 0xFFFFFFFFu;

  using Base::Base;
  ~MPFModelOn() override;

  using Base::m_dev_blocks;
  using Base::m_flashapi_p;
  using Base::FailSocket;
  using Base::ListedBlock;
  using Base::ListedCount;
  using Base::ListedIn;
  using Base::SFValueGetPrivate;
  using Base::SocketNumChange;

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  // The list is reported once built (a carrier that keeps it to itself overrides).
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  using Base::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 n) const { return n < m_max_parts && m_dwDevicePartitionStartBlock[n] != kUnused; }
  u32 MaxPartitions() const { return m_max_parts; }

  // ---- data (the partition arrays have MaxPartitions() entries from the module
  // heap, allocated by the first Initialize; null before) ------------------------
  u32* m_dwDevicePartitionStartBlock = nullptr;
  u32* m_dwDevicePartitionEndBlock = nullptr;
  u32* m_dwPartitionLength = nullptr;
  u32* m_dwPartitionSize = nullptr;
  u32* m_BadBlksInPartition[4] = {nullptr, nullptr, nullptr, nullptr};
  HostMem<u16> m_pSpecialBBmark;
  u32* m_dwPartitionGapBlocks = nullptr;
  HostMem<u32> m_dwBlockMap[4];

 protected:
  // Step 7 of Initialize, run at every Initialize: builds m_pSpecialBBmark from
  // the variant's layout when it is still null. A carrier with checks that run
  // every time overrides and calls this after them.
  virtual void BuildSpecialBBmark();
  // Runs right after the base Initialize, before the settings are read.
  virtual void AfterBaseInitialize() {}
  // The carrier's variant (static data, asked from Initialize on).
  virtual const Variant& Var() const = 0;

 private:
  void ReadPartitions();
  void AnnounceGaps(bool tail_and_updates);
  void AnnounceAll();
  // Announce [lo, hi) off, highest first.
  void AnnounceOff(u64 lo, u64 hi);
  void MapPartition(int dut, u32 n);
  // First block after partition n's image data.
  u64 DataEnd(u32 n) const;

  bool PartitionTableReady();

  u32 m_max_parts = 0;           // 0 until the partition table exists
  u32* m_part_store = nullptr;   // one block behind the partition arrays
};

using MPFModel = MPFModelOn<BBMgr_Qualcomm>;
