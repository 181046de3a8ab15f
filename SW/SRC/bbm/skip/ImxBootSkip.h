// Skipping for i.MX targets that boot from NAND: the image goes onto the good
// blocks from block 0 up, its last four blocks (the boot structure) onto the
// four highest good blocks top-down, and a reserve of maximum-bad + 4 logical
// blocks below them stays unmapped. The boot structure is read once from the
// image into the work space; each socket gets its own copy, patched with its
// physical blocks and bad-block count.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/skip/WorkSpaceCopies.h"

class ImxBootSkip : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;

 protected:
  // What differs between the members.
  struct Layout {
    u32 area_bytes;   // one image or socket area in the work space
    u32 entry_shift;  // entries 9 to 15 sit this much further on
  };
  virtual const Layout& Boot() const = 0;
  // The member's own file text for its errors (the walk keeps BBMgr_Skip's).
  virtual const char* OwnFile() const = 0;
  // Writes the scheme's own fields and codes into socket `dut`'s copy.
  virtual void PatchCodes(int dut, u8* copy) = 0;

  // First logical block of the boot structure.
  u32 TopStart() const { return m_dev_blocks > 4 ? m_dev_blocks - 4 : 0; }
  // Logical block whose place is written at offset 52; also the first of the reserve.
  u32 ReserveStart() const {
    const u64 r = static_cast<u64>(m_blk_bad_max) + 4;
    return m_dev_blocks > r ? m_dev_blocks - static_cast<u32>(r) : 0;
  }
  // Allocates the maps, takes the work space and reads the boot structure;
  // false (refused) when any of it fails.
  bool LoadBootStructure();
  // Reads the 16 entries from the image's boot structure.
  void ReadEntries();
  // Socket `dut`'s area (the image's is area 0).
  u8* Copy(int dut) const { return m_ws.Area(static_cast<u32>(dut) + 1); }
  bool Refuse(const char* text) {
    if (!m_refusal) m_refusal = text;
    return false;
  }

  HostMem<u32> m_block_map[4];
  WorkSpaceCopies m_ws;
  u32 m_entry_tag[16] = {};
  u32 m_entry_blk[16] = {};
  // Why the scheme cannot work (every socket fails at the hand-over), or null.
  const char* m_refusal = nullptr;

 private:
  void BuildMap(int dut);
  void PatchEntries(int dut, u8* copy);
};
