// The skip-partition family: partitions from "SMP Partition ..." page
// addresses, each socket's block map placing every partition's logical blocks
// on its own good blocks, and the deselection of the blocks that carry no
// image data. The members name what differs in a Variant.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/SkipPartition.h"

class SkipMPFModel : public BBMgr_Skip {
 public:
  static constexpr u32 kMaxParts = 28;

  // A member's record names its file and what it changes of these defaults,
  // which are Skip with Partition style's (0x42).
  struct Variant {
    const char* file;              // file text of the member's error reports
    u32 parts = 28;                // partition capacity: 28 or 16
    bool first_gap_kept = false;   // partition 1's gap blocks are left as they are
    bool outside_deselect = true;  // blocks outside all partitions are deselected
    bool mark_list = true;         // the 64-entry special bad-block-mark list
    // Partition 1 blocks that a socket's bad blocks push past its end get no
    // data there (they would land on the next partition's blocks).
    bool first_spill_null = false;
  };

  using BBMgr_Skip::BBMgr_Skip;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  // False when a shortage left no socket.
  bool MapBlocks();
  bool Refused() const { return m_refusal != nullptr; }

  // ---- data, in declaration order -------------------------------------------
  u32 m_dwDevicePartitionStartBlock[kMaxParts] = {};
  u32 m_dwDevicePartitionEndBlock[kMaxParts] = {};
  u32 m_dwPartitionLength[kMaxParts] = {};
  u32 m_dwPartitionSize[kMaxParts] = {};
  u32 m_BadBlksInPartition[4][kMaxParts] = {};
  u32 m_dwPartitionCount = 0;
  HostMem<u16> m_pSpecialBBmark;
  u32 m_dwPartitionSpare[kMaxParts] = {};
  HostMem<u32> m_dwBlockMap[4];

 protected:
  virtual const Variant& Var() const = 0;
  const char* File() const override { return Var().file; }
  // Before the partition settings are read.
  virtual void BeforePartitions() {}
  // After they are read and converted, before any deselection.
  virtual void AfterPartitions() {}
  // After the maps (and the mark list) exist.
  virtual void AfterMaps() {}
  // The block range placed in pairs, when the member has one.
  virtual bool PairRange(u32& lo, u32& hi) const {
    (void)lo;
    (void)hi;
    return false;
  }
  // The scheme cannot work: error `code` now, every socket failed with reason
  // at each power-up.
  void Refuse(u32 code, int line, const char* reason);
  skip_partition::SmpArrays Arrays();

 private:
  // Whether blk of partition 1 is pushed past its End on DUT dut (it gets no page there).
  static bool Spilled(const BadBlockMgr& s, u32 blk, int dut);
  bool SpillsPastFirst(u32 blk, int dut) const;
  void DeselectGaps(u32 first);
  void DeselectOutside();
  void MapPartition(int dut, u32 j);
  bool InAnyPartition(u32 blk) const;
  // A page of a block outside every partition: given to no socket.
  void DropOutside(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]);

  const char* m_refusal = nullptr;
  // The first partition's pages given last (the streaming path asks again).
  pseudo_window::LastServed m_served;
};
