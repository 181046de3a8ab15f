// Region layout with a management page: fixed regions filled by skipping bad
// blocks inside each region only, small areas in runs of consecutive good
// blocks, and language regions whose address tables are rewritten per socket
// so that every stored address points where its target block really landed.
// Page 0 of logical blocks 0 and 65 is a per-socket management page listing
// where the regions and runs landed and the socket's bad blocks.
//
// Several logical blocks can share one physical block (the clamps at region
// ends and the constant ranges). Such a block receives only the pages that are
// not blank, and only when it is good; a non-blank page of a second logical
// block for the same physical page fails the socket.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/WorkSpaceCopies.h"

class Kestrelax2Regions : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;

  static constexpr u32 kRegionBlocks = 398;
  static constexpr u32 kMaxRuns = 10;
  static constexpr u32 kMaxRegions = 6;
  static constexpr u32 kMaxGroups = 8;
  static constexpr u32 kMgmtBlockA = 0;
  static constexpr u32 kMgmtBlockB = 65;

  // Management page of DUT `dut` (null before Initialize).
  const u8* ManagementPage(int dut) const { return m_mgmt_page[dut]; }
  // Block of run k on DUT `dut` and the starts of region r's two 2-runs.
  u32 Run(int dut, u32 k) const { return m_region_blk[dut][k]; }
  u32 LanguageRun(int dut, u32 r, u32 i) const { return m_lang_blk[dut][r][i]; }

 protected:
  // One row of the layout table: logical blocks first .. last.
  enum RowKind : u8 { kWalk, kRun, kConst, kRegions };
  struct Row {
    u32 first, last;
    RowKind kind;
    u32 low, high;      // kWalk: walk(L, low), above high becomes high; kConst: high
    u32 run, width;     // kRun: run `run + (L - first) / width`, plus (L - first) % width
  };
  // A run search: the first `length` good blocks from a start, the start a
  // block (after < 0) or the previous run plus `after`.
  struct RunStep {
    u32 length;
    s32 after;
    u32 from;
    u32 row;
  };
  // A management-page entry written at the hand-over.
  enum EntryKind : u8 { kEntryRun, kEntryGood };
  struct Entry {
    u32 number;
    EntryKind kind;
    u32 value;  // run index (plus `plus`) or the block the good-block search starts at
    u32 plus;
    u32 row;
  };
  // Image blocks copied into the work space: the image's at slots base + k,
  // socket s's copy at base + n + n s + k. A table group has its address
  // tables relocated to where their targets landed; a single-target group
  // points every word of its first block at run `target` + 2.
  struct Group {
    u32 blocks[6];
    u32 n;
    u32 base;
    bool region;
    u32 target;
  };
  // The scheme's plan, filled by BuildPlan at Initialize.
  struct Plan {
    Row rows[12];
    u32 row_count = 0;
    RunStep runs[kMaxRuns];
    u32 run_count = 0;
    Entry entries[32];
    u32 entry_count = 0;
    u32 constants[8][2];  // entry number, block
    u32 constant_count = 0;
    Group groups[kMaxGroups];
    u32 group_count = 0;
    u32 regions = 0;
    u32 region_start = 0;
    u32 region_row = 0;
  };
  // The member's own file text for its errors (the walk keeps BBMgr_Skip's).
  virtual const char* OwnFile() const = 0;
  // Reads the scheme's own settings; false refuses (the text given to Refuse).
  virtual bool ReadSettings() { return true; }
  virtual void BuildPlan(Plan& p) const = 0;
  bool Refuse(const char* text) {
    if (!m_refusal) m_refusal = text;
    return false;
  }

 private:
  u32 MainBlockBytes() const { return m_pages_per_blk * m_mainarea_sz_bytes; }
  u32 RegionBlock(u32 r) const { return m_plan.region_start + kRegionBlocks * r; }
  u32 FirstRun(int dut, u64 from, u32 length) const;
  bool AllocateTables();
  bool LoadWorkSpace();
  u32 Slots() const;
  bool PlaceRuns(int dut);
  u64 Walk(int dut, u64 blk, u32 low, bool& past_end) const;
  u32 Place(int dut, u32 logical, bool& past_end) const;
  u32 PlaceInRegion(int dut, u32 r, u32 c, bool& past_end) const;
  u32 RowOf(u32 logical) const;
  bool BuildMap(int dut);
  bool BuildOwners(int dut);
  bool FillManagementPage(int dut);
  void StoreEntry(u8* page, u32 number, u32 block) const;
  void Relocate();
  void MoveWord(u8* table, u8* codes, u32 o, u32 v, u32 to) const;
  bool FailRow(int dut, u32 row);
  // A non-blank page that meets a bad block, or page `page` of a shared block
  // that logical block `other` (kNoBlock: none) already holds.
  void FailClash(int dut, u32 blk, u32 page, u32 phys, u32 other);
  bool IsCopied(u32 logical) const;
  // Page of DUT `dut`'s copy of a copied image block.
  u8* CopyPage(u32 logical, int dut, u32 page) const;

  HostMem<u8> m_mgmt_page[4];
  u32 m_region_blk[4][kMaxRuns] = {};
  u32 m_lang_blk[4][kMaxRegions][2] = {};
  WorkSpaceCopies m_workspace;
  // Why the scheme cannot work (every socket fails at the hand-over), or null.
  const char* m_refusal = nullptr;
  // Per socket: logical -> physical, and per physical block bit 0 bad, bit 1 shared.
  HostMem<u32> m_map[4];
  HostMem<u8> m_flags[4];
  // Per socket: the place of each shared block in the owner table (kNoBlock
  // for the others), and per shared block and page the logical block whose
  // non-blank page it received.
  HostMem<u32> m_shared_slot[4];
  HostMem<u32> m_owner[4];
  Plan m_plan;
  // The page decided last and what each socket received (the streaming path asks again).
  pseudo_window::LastServed m_served;
  bool m_none_left = false;
  bool m_mapped = false;
};
