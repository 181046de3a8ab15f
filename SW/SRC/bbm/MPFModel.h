// The multiple-partition model: up to MAX partitions from the settings, the
// announcement of blocks that carry no image data, per-socket block maps that
// skip bad blocks inside each partition, and the per-partition bad-block limit.
// Every partition scheme carries it by deriving from MPFModel and naming its
// variant (setting names, partition count, announcement, shortage text); the
// special-mark list is the carrier's (BuildSpecialBBmark), built from the
// helpers in BadBlockMarkList.h.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"

class MPFModel : public BBMgr_Qualcomm {
 public:
  enum AnnounceStyle : u32 {
    // Gap blocks before each used partition and after the last one's image
    // data, switched off, one SectorSelectUpdate per partition.
    ANNOUNCE_GAPS = 0,
    // The same gaps without the tail after partition MAX and without updates.
    ANNOUNCE_GAPS_NO_TAIL = 1,
    // Every block off, then each used partition's image blocks on, one update.
    ANNOUNCE_ALL = 2,
  };

  struct Variant {
    const char* file;           // file text of the carrier's error reports
    const char* start_fmt;      // setting names, "%d" = partition number from 1
    const char* end_fmt;
    const char* length_fmt;
    u32 max_parts;              // 16 (or 256)
    const char* shortage_fmt;   // "%d" partition index from 0, "%d" socket label
    // ANNOUNCE_ALL also refuses a Start or Start + Length beyond the device.
    AnnounceStyle announce;
  };

  static constexpr u32 kUnused = 0xFFFFFFFFu;

  MPFModel(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
           FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
           u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~MPFModel() override;

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  // The list is reported once built (a carrier that keeps it to itself overrides).
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  void MapBlocks();
  bool IsPartitionUsed(u32 n) const { return n < m_max_parts && m_dwDevicePartitionStartBlock[n] != kUnused; }
  u32 MaxPartitions() const { return m_max_parts; }

  // ---- data (the partition arrays have MaxPartitions() entries from the module
  // heap, allocated by the first Initialize; null before) ------------------------
  u32* m_dwDevicePartitionStartBlock;
  u32* m_dwDevicePartitionEndBlock;
  u32* m_dwPartitionLength;
  u32* m_dwPartitionSize;
  u32* m_BadBlksInPartition[4];
  u16* m_pSpecialBBmark;
  u32* m_dwPartitionGapBlocks;
  u32* m_dwBlockMap[4];

 protected:
  // Step 7 of Initialize, run at every Initialize: build m_pSpecialBBmark when
  // it is still null (checks that run every time come first).
  virtual void BuildSpecialBBmark() = 0;
  // Runs right after the base Initialize, before the settings are read.
  virtual void AfterBaseInitialize() {}
  // Runs once the partitions are read, before the blocks are announced.
  virtual void AfterPartitionsRead() {}
  // Runs after partition n's gap is stored in m_dwPartitionGapBlocks (gap styles).
  virtual void GapNoted(u32 /*n*/) {}
  // The carrier's variant (static data, asked from Initialize on).
  virtual const Variant& Var() const = 0;

  // How MapBlocks walks partition n.
  struct Walk {
    bool walks;              // false: the partition's blocks stay unmapped
    bool checks_shortage;    // fail a socket with more bad blocks than reserve
    bool stays_in_partition; // a block pushed past End stays unmapped
  };
  virtual Walk PartitionWalk(u32 /*n*/) const { return {true, true, false}; }
  // A logical block of a stays-in-partition walk that found no room (ph > End).
  virtual void NoteUnplaced(u32 /*logical*/, u64 /*ph*/) {}

  // The ascending bad blocks a socket's walk skips, in the walk's numbering.
  struct BadList {
    const BadBlkTable* table;  // the socket's list, or
    const u32* plain;          // a list of the carrier's own
    u32 count;
    u32 At(u32 k) const { return table ? table[k].bad_blk : plain[k]; }
  };
  virtual BadList WalkList(int dut) const;
  // The device block of a block in the walk's numbering (at or past the device: none).
  virtual u64 ToDevice(u32 walked) const { return walked; }

  // Main areas of 512, 2048, 4096 or 8192 bytes; else error 553 "Page Size is not supported".
  bool PageSizeSupported();
  // The model's list of `entries` codes from the three mark settings, built
  // once per object; 553 when the host has no memory for it.
  void BuildModelMarkList(u32 entries);
  // Error 553 for host memory that could not be had.
  void RaiseNoMemory(u16 line);

 private:
  void ReadPartitions();
  void RefuseMisplacedPartitions();
  void AnnounceGaps(bool tail_and_updates);
  void AnnounceAll();
  // Announce [lo, hi) off, highest first.
  void AnnounceOff(u64 lo, u64 hi);
  void MapPartition(int dut, u32 n);
  // First block after partition n's image data.
  u64 DataEnd(u32 n) const;

  bool PartitionTableReady();

  u32 m_max_parts;    // 0 until the partition table exists
  u32* m_part_store;  // one block behind the partition arrays
};
