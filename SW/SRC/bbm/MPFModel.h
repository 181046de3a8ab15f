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
#include "bbm/partition/PartitionRefusal.h"

struct MPFVariant {
  enum AnnounceStyle : u32 {
    // Gap blocks before each used partition and after the last one's image
    // data, switched off, one SectorSelectUpdate per partition.
    ANNOUNCE_GAPS = 0,
    // The same gaps without the tail after partition MAX's image data and
    // without updates; only the blocks after its End (in no partition) go off.
    ANNOUNCE_GAPS_NO_TAIL = 1,
    // Every block off, then each used partition's image blocks on, one update.
    ANNOUNCE_ALL = 2,
  };

  // The two shortage texts of the carriers.
  static constexpr const char* kDutShortage = "Not enough blocks in partition %d on DUT%d \n";
  static constexpr const char* kSktShortage = "Not enough blocks in partition %d on SKT %d \n";

  // A carrier's record names its file and what it changes of these defaults.
  const char* file;  // file text of the carrier's error reports
  // Setting names, "%d" = partition number from 1.
  const char* start_fmt = "QMP Partition %d Start";
  const char* end_fmt = "QMP Partition %d End";
  const char* length_fmt = "QMP Partition %d Length";
  u32 max_parts = 16;                       // (or 256)
  const char* shortage_fmt = kDutShortage;  // "%d" partition index from 0, "%d" socket label
  // ANNOUNCE_ALL also refuses a Start or Start + Length beyond the device.
  AnnounceStyle announce = ANNOUNCE_GAPS;
  // The special-mark list, built at the first Initialize (null: none).
  const mark_list::MarkLayout* marks = nullptr;
  // Per-partition attribute setting, read after each Length ("%d" = partition
  // number from 1; null: none). A partition whose attribute is not 0xFFFFFFFF
  // is filled from its End downward, its image data at End - Length + 1 .. End.
  const char* attribute_fmt = nullptr;
  // Whether a partition's attribute fills it from its End (false: the
  // attribute is read and kept, the partition fills from its Start).
  bool attribute_reverses = true;
  // Error text of a partition End at or past the device.
  const char* end_past_device = "Partition End Address exceeds device size.";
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
  using Base::RefuseAllSockets;
  using Base::ListedBlock;
  using Base::ListedCount;
  using Base::ListedIn;
  using Base::m_page_size;
  using Base::m_dev_word_size;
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

  // The socket maps from the lists; a refused scheme maps nothing and fails
  // every socket instead (RefuseAllSockets' answer, else 0).
  int MapBlocks();
  bool IsPartitionUsed(u32 n) const { return n < m_max_parts && m_dwDevicePartitionStartBlock[n] != kUnused; }
  // Partition n is filled from its End downward (its attribute says so).
  bool IsReversePartition(u32 n) const {
    return n < m_max_parts && m_dwPartitionAttribute[n] != kUnused && Var().attribute_reverses;
  }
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
  u32* m_dwPartitionAttribute = nullptr;  // 0xFFFFFFFF without the variant's attribute
  u32* m_dwPartitionDataStart = nullptr;  // first block of each partition's image data
  HostMem<u32> m_dwBlockMap[4];

 protected:
  // Step 7 of Initialize, run at every Initialize: builds m_pSpecialBBmark from
  // the variant's layout when it is still null. A carrier with checks that run
  // every time overrides and calls this after them.
  virtual void BuildSpecialBBmark();
  // Runs right after the base Initialize, before the settings are read.
  virtual void AfterBaseInitialize() {}
  // Runs after partition n's settings are stored, before misplaced partitions
  // are refused (its Start still as set).
  virtual void PartitionSettingsRead(u32 /*n*/) {}
  // Runs once the partitions are read, before the blocks are announced.
  virtual void AfterPartitionsRead() {}
  // Runs after partition n's gap is stored in m_dwPartitionGapBlocks (gap styles).
  virtual void GapNoted(u32 /*n*/) {}
  // The carrier's variant (static data, asked from Initialize on).
  virtual const Variant& Var() const = 0;

  // How MapBlocks walks partition n.
  struct Walk {
    bool walks;               // false: the partition's blocks stay unmapped
    bool checks_shortage;     // fail a socket with more bad blocks than reserve
    bool stays_in_partition;  // a block pushed past End stays unmapped
  };
  virtual Walk PartitionWalk(u32 /*n*/) const { return {true, true, false}; }
  // A logical block of a stays-in-partition walk that found no room (ph > End).
  virtual void NoteUnplaced(u32 /*logical*/, u64 /*ph*/) {}
  // Texts of MapBlocks' two checks on partition n: End not below the device,
  // Start negative.
  struct WalkChecks {
    const char* end_past_device;
    const char* start_negative;
  };
  virtual WalkChecks WalkCheckTexts(u32 /*n*/) const {
    return {"assert failed: endPart<m_dev_blocks", "assert failed: logBlock>=0"};
  }
  // Runs after MapBlocks has mapped every partition of the DUT.
  virtual void SocketMapped(int /*dut*/) {}
  // The socket's ascending bad blocks in the numbering the walk runs in (the
  // socket's list by default).
  virtual u32 WalkListCount(int dut) const { return ListedCount(dut); }
  virtual u32 WalkListBlock(int dut, u32 k) const { return ListedBlock(dut, k); }
  // The device block of a block in the walk's numbering (at or past the device: none).
  virtual u64 ToDevice(u32 walked) const { return walked; }

  // Main areas of 512, 2048, 4096 or 8192 bytes; else error 553 "Page Size is not supported".
  bool PageSizeSupported();
  // Host memory that could not be had: refused with "No Enough memory allocated".
  void RaiseNoMemory(u16 line);
  // A setting or layout the scheme cannot serve without leaving part of the
  // image unwritten: error `code` with `text` now, and at power-up every socket
  // fails with the first such text. Initialize starts without one.
  void Refuse(u16 line, const char* text, u32 code = bbm_err::kParameter);
  bool Refused() const { return m_refusal.Refused(); }
  // The same for a refusal whose error was raised before Initialize.
  void KeepRefusal(const char* text) { m_refusal.Note(text); }
  // A required setting: false (and the refusal noted behind its "Missing
  // parameter" error) when it is absent.
  bool ReadRequired(const char* name, u32* value, u16 line);

 private:
  void ReadPartitions();
  void RefuseMisplacedPartitions();
  void AnnounceGaps(bool tail_and_updates);
  void AnnounceAll();
  // Start + length negative or past the device (the announcement's Length check).
  bool LengthPastDevice(u32 start, u64 length) const;
  void MapPartition(int dut, u32 n);
  // The walk of a partition filled from its End downward.
  void MapPartitionDown(int dut, u32 n, const Walk& rule);
  // First block after partition n's image data.
  u64 DataEnd(u32 n) const;

  bool PartitionTableReady();

  u32 m_max_parts = 0;           // 0 until the partition table exists
  u32* m_part_store = nullptr;   // one block behind the partition arrays
  partition_refusal::Refusal m_refusal;
};

using MPFModel = MPFModelOn<BBMgr_Qualcomm>;

namespace mark_list {
// The partition model's list: the factory-mark word (and word 5 on small
// pages) plus the user's position, one code per spare byte; on a 16-bit bus the
// user's mask picks the half that carries the mark.
extern const MarkLayout kPartitionMarks;
// The same codes in a list of 64 entries whatever the spare size.
extern const MarkLayout kPartitionMarks64;
// The same codes in a list of `entries` entries.
MarkLayout PartitionMarksOf(u32 entries);
}  // namespace mark_list
