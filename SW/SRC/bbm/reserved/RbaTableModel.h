// Reserved-block-area (RBA) table model: every bad block of the user area is
// redirected to a good block of a reserved area taken from the top down, and
// the redirections go into a table page that each socket gets in page 0 of
// its table blocks. The schemes differ in positions, byte order, count rule,
// table copies and spare code; each sets an `RbaRules` record and the
// positions in its Initialize, then calls InitializeArea.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

// A scheme's record names its files and range lines and what it changes of
// these defaults, which are RBAKVB25's.
struct RbaRules {
  const char* file;
  // File text of the missing-table-copy error (the scheme that owns that walk).
  const char* copy_file;
  // First event-log line, given the device and reserved block counts.
  const char* total_line = "Device Total Blocks=%d, Reserved Area Blocks = %d";
  // Lines of the four range checks: image, user area, reserved area, user start.
  u16 range_lines[4];
  // Table numbers: 4-byte big-endian (with the next-block field), 4-byte
  // little-endian (the same), or 2-byte little-endian (magic and count only).
  enum Numbers { kBig32, kLittle32, kLittle16 } numbers = kBig32;
  u32 magic = 0x8192A5A7u;
  // Main-area fill of the table page (the pair area included).
  u8 fill = 0x00;
  // The count starts at the listed blocks below the first table block (else
  // at 0) and then counts each reserved block consumed (else only those
  // passed over).
  bool count_listed = true;
  bool count_consumed = false;
  // The other pages of the table blocks: the zero page with its code (else the image).
  bool zero_pages = true;
  // Block 0 bad: the model's own event-log line and socket failure.
  bool block0_line = true;
  // Where the table copies go.
  enum Copies { kLowestThenHighest, kUpThenDown, kFixed, kSingle } copies = kLowestThenHighest;
};

class RbaTableModel : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  struct BadBlkInfo {
    u32 dwMagic = 0;
    u32 dwBadBlkCnt = 0;
    u32 dwReDirectBlkIdx = 0;
  };

  u32 m_usRBAStart = 0;
  u32 m_usRBABlocks = 0;
  u32 m_usUBAStart = 0;
  u32 m_usUBABlocks = 0;
  u32 m_usBBTBlock = 0;
  u32 m_usBBTDupBlock = 0;
  HostMem<unsigned char> m_pBBTPage[4];
  BadBlkInfo m_stBadBlkInfo[4];
  HostMem<u32> m_dwBlockMap[4];
  HostMem<unsigned char> m_PBankpage;

 protected:
  // The scheme's rules; positions are set before InitializeArea runs.
  virtual const RbaRules& Rules() const = 0;
  // Logical blocks the scheme programs (before the device clamp).
  virtual u32 ProgBlocks() const = 0;
  // Program selection turned off for [from, to) before the table blocks are turned on.
  virtual void DeselectedRange(u32& from, u32& to) const = 0;
  // Entries below this get a replacement; entries below `MustReplaceBelow`
  // that get none fail their socket; replacements stay above `LowestReplacement` - 1.
  virtual u32 RedirectBelow() const { return m_usRBAStart; }
  virtual u32 MustReplaceBelow() const { return RedirectBelow(); }
  virtual u32 LowestReplacement() const { return m_usRBAStart; }
  // With `count_listed`, the count starts at the listed blocks below this.
  virtual u32 CountedBelow() const { return m_usBBTBlock; }
  // Listed blocks below this appear as pairs on the table page.
  virtual u32 PairsBelow() const { return m_usRBAStart; }
  // Logical block m lies on block MapBase() + m unless it is replaced.
  virtual u32 MapBase() const { return m_usUBAStart; }
  // Highest block a replacement may come from.
  virtual u32 WalkTop() const { return m_dev_blocks - 1; }
  // The list checks run before the map is built (1: no socket left).
  virtual int ListChecks() { return BadBlockMgr::BadBlocksReadNotify(); }
  // Spare code of a raw page whose spare area is preset.
  virtual void SpareCode(unsigned char* page) = 0;
  // Whether the table page's layout and code fit this page geometry.
  virtual bool PageLayoutFits() const { return true; }
  // The table page's main area is laid out from the stream at `page`.
  virtual void LayStream(unsigned char*) {}

  // 16 spare bytes per 512-byte sector of the main area fit the spare area.
  bool SectorCodeFits() const { return u64{m_spare_sz_bytes} >= 16ull * ((u64{m_mainarea_sz_bytes} + 511) / 512); }
  // Event log, range checks, clip, base Initialize, buffers, selection.
  void InitializeArea();
  // 553 with `text` now; every socket is failed at the next bad-block scan.
  void Refuse(u16 line, const char* text);
  bool Refused() const { return m_refusal != nullptr; }

 private:
  bool Allocate();
  int MapBlocks(int s);
  int PlaceCopies(int s, u32* map);
  void BMPBufferGenerate(int s);

  const char* m_refusal = nullptr;
};
