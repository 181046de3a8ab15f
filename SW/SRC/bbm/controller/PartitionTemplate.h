// The partition template of the controller-layout schemes: up to sixteen
// partitions from the settings, identity maps that skip each socket's bad
// blocks inside its partition, the top of the last partition kept for the
// two-bit table (when "BBT Enabled" is 0), the 64-code mark table, and the
// table writer. A member names its differences in a TemplateVariant record and,
// where its rules differ by step, overrides the hooks below.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/controller/TwoBitTable.h"

class PartitionTemplate;

struct TemplateVariant {
  const char* class_name;  // banner "<class_name> was built on ..."
  const char* file;        // the member's file text for its errors
  // Table page layout of the writer (null: the member serves image pages only).
  struct Writer {
    static constexpr u32 kNoSignature = 0xFFFFFFFFu;
    u32 sig_pos;               // signature, the version byte 1 right after it (kNoSignature: none)
    u32 ff_after_version = 0;  // 0xFF bytes following the version byte
    two_bit_table::PositionRule positions = two_bit_table::kStraight;
    // kSwapNone: the code hook does its own exchange (after its code).
    enum SwapRule : u8 { kSwapAlways = 0, kSwapUnlessOption8 = 1, kSwapNone = 2 } swap = kSwapAlways;
    // The member's code bytes, stored into the (swapped) page; null: none.
    void (*code)(PartitionTemplate& s, u8* page) = nullptr;
  };
  const Writer* writer = nullptr;
  // Read-back layout (null: no reader, BB_TableAnalyzeResult answers 0).
  const two_bit_table::ReadLayout* reader = nullptr;
  u32 pre_prog_blocks = 0;  // GetNumBlocksPreProg
};

class PartitionTemplate : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kUnused = 0xFFFFFFFFu;
  static constexpr u32 kMarkCodes = 64;
  static constexpr u16 kTableAreaFail = 0x4444;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~PartitionTemplate() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  u32 GetNumBlocksPreProg() override { return Var().pre_prog_blocks; }
  u32 GetPreProgBlock(u32 n, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int i, int& block, int& page) override;
  int BB_TableAnalyzeResult(int i, u16** words) override;
  int BB_TableGetNumPages() override { return 4; }
  bool BB_GetBadBlockInfo(unsigned char* info) override;
  using BBMgr_Qualcomm::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 n) const { return n < kParts && m_dwDevicePartitionStartBlock[n] != kUnused; }
  void PrintPartitionTable(int dut, u32 n);
  virtual void PrintMappedBlocks(int dut);
  void SwapEndianBuff(u8* buf, u32 len);
  void Flexmemcpy(u8* dst, const u8* src, u32 n, u8 width);
  // The last used partition is the table partition ("BBT Enabled" 0 and a
  // partition used).
  virtual bool HasTablePartition() const { return m_dwBBTEnabled == 0 && m_dwUsedPartitions != 0; }
  bool IsTablePartition(u32 n) const { return HasTablePartition() && n + 1 == m_dwUsedPartitions; }
  // Whether the member's rules withhold every page of logical block blk on DUT dut.
  virtual bool Withheld(u32 /*blk*/, int /*dut*/) const { return false; }
  // The partition tables of the active DUTs 3 down to 0, partitions below `used`.
  void PrintPartitionTables(u32 used);

  // ---- data (names of the layout) -------------------------------------------
  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_BadBlksInPartition[4][kParts] = {};
  HostMem<u16> m_pSpecialBBmark;
  HostMem<u32> m_dwBlockMap[4];
  HostMem<u8> m_pBBTPageBuf[4];
  two_bit_table::Reader m_bbt;  // m_nBBTFoundIndex, m_pBadBlkFlags, m_dwBBTBlock
  u32 m_dwUsedPartitions = 0;
  u32 m_dwBBTEnabled = 0;
  u32 m_dwDebugLevel = 1;
  char m_szMsg[100] = {};

 protected:
  virtual const TemplateVariant& Var() const = 0;
  // Partition n keeps its bad blocks in place (identity, pages withheld by the member).
  virtual bool KeepsBadBlocksInPlace(u32 /*n*/) const { return false; }
  // Step M5 for an ordinary partition and M6 for the table partition.
  virtual void MapOrdinary(int dut, u32 n);
  virtual void MapTablePartition(int dut, u32 n);
  // A partition that keeps its bad blocks in place (the map stays identity).
  virtual void MapInPlace(int /*dut*/, u32 /*n*/) {}
  // Step M4: the line format (partition, socket number) when partition n lacks
  // blocks on DUT dut, else null.
  virtual const char* ShortOfBlocks(int dut, u32 n) const;
  // Steps I4 and I5; the member's further setting of partition i after its
  // Length, and its event-log line before each of the first three checks' errors.
  enum PartitionFault : u8 { kEndPastDevice = 0, kStartAfterEnd = 1, kLengthPastSize = 2 };
  // A partition layout the checks refuse cannot place the image: the first
  // check's text fails every socket at the scan.
  void ReadPartitions();
  void RefusePartitions(int line, const char* text);
  const char* m_partition_refusal = nullptr;
  virtual void ReadPartitionExtra(u32 /*i*/) {}
  virtual void PartitionFaultLine(u32 /*i*/, PartitionFault /*f*/) {}
  // Step I4's error text when Length exceeds the partition's size.
  virtual const char* LengthPastSizeText() const { return "Partition length exceeds partition size."; }
  // Step I6: blocks of the table area announced from the table partition's End down.
  virtual u32 TableAreaBlocks(u32 n) const { return m_dwPartitionLength[n]; }
  // Step M5's error text when End is past the device.
  virtual const char* EndAssertText() const { return "assert failed: endPart<m_dev_blocks"; }
  // Step I7.
  void AllocBlockMaps();
  // A refused partition layout (every socket failed), BadBlockMgr's list
  // checks, then 1 (the active sockets failed) when a block map is missing; the placement check's rule for the Withheld hook.
  int ListsAndMapsChecked();
  static bool WithheldRule(const BadBlockMgr& s, u32 blk, int dut);
  // The mark table (step I8), built once.
  virtual void BuildMarkTable();
  // Step I1: the first settings and the banner.
  virtual void ReadSettingsAndBanner();
  // Step M4, the limit check of partition n on DUT dut (by default the line
  // of ShortOfBlocks and the socket failed).
  virtual void CheckPartition(int dut, u32 n);
  // After the partitions of DUT dut are mapped.
  virtual void AfterMapping(int /*dut*/) {}
  // The lines after mapping (partition tables, mapped blocks).
  virtual void PrintMapping();
  // PrintMappedBlocks' line for a listed bad block that maps onto itself.
  enum SelfMapLine : u8 { kSelfNotUsed = 0, kSelfTarget = 1, kSelfSilent = 2 };
  virtual SelfMapLine SelfMappedLine() const { return kSelfNotUsed; }
  // Logical blocks m_dev_blocks - 1, - 2 .. that hold table copies, for the
  // placement check.
  virtual u32 TableCopies() const { return HasTablePartition() && Var().writer ? 2u : 0u; }
  // The writer starts each table page from the image's page instead of 0xFF.
  virtual bool TableFromImage() const { return false; }
  // Debug level from which the writer lists each table entry.
  virtual u32 TableLineLevel() const { return 2; }
  // The streaming path's second look at a table page: the pages built on the
  // first call for the DUTs of `duts`, one of them into the window.
  int ServeBuiltPages(DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info, u16 duts);
  // Lowest debug level the member runs with (a lower setting is raised to it).
  virtual u32 MinDebugLevel() const { return 0; }
  // The writer's line for a table page (step W4), before the "BBT Enabled" test.
  virtual void TablePageLine(u32 blk, u32 page);
  void Log();  // m_szMsg to the event log
  void Raise(u32 code, int line, const char* text) const;
  // A line for each of DUT dut's listed blocks inside partition n, a partition
  // whose bad blocks stay where they are.
  void LogIgnoredBadBlocks(int dut, u32 n);
  // Fails the active sockets for a buffer the operation cannot have.
  void FailActive();

 private:
  void Announce();
  void BuildTablePage(int dut, u32 blk);
};
