// The two-bit bad-block table of the MTD kind: two bits per block (11 usable,
// 00 bad), a main copy signed "Bbt0" and a mirror signed "1tbB", each followed
// by a version byte. The schemes that write it place the table bytes either
// straight in the main area or in 528-byte sectors (512 data bytes and a
// 16-byte spare slice each).
#pragma once
#include "bbm/HostMem.h"
#include "lm_types.h"

class BadBlockMgr;

namespace two_bit_table {

enum Kind : int { kMain = 1, kMirror = 2 };

constexpr u32 kSignatureBytes = 4;
constexpr u32 kSectorData = 512;
constexpr u32 kSectorBytes = 528;

// Table byte of block b, and the AND-mask that clears its pair there.
inline u32 ByteOf(u32 blk) { return blk / 4; }
inline u8 BadMask(u32 blk) {
  static const u8 kMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  return kMask[blk % 4];
}
// Bytes the table of `blocks` blocks takes.
inline u32 TableBytes(u32 blocks) { return (blocks + 3) / 4; }

// Clears block b's pair in table bytes (the caller keeps b below the table's blocks).
inline void MarkBad(u8* table, u32 blk) { table[ByteOf(blk)] &= BadMask(blk); }
// Whether block b's pair reads usable (both bits set).
inline bool IsUsable(const u8* table, u32 blk) { return (table[ByteOf(blk)] | BadMask(blk)) == 0xFF; }

// Position of table byte k: straight, or after the spare slices of the
// 528-byte sectors before it.
inline u32 StraightPosition(u32 k) { return k; }
inline u32 SectorPosition(u32 k) { return (k / kSectorData) * kSectorBytes + k % kSectorData; }

// The kind's signature (null for another kind).
const u8* Signature(int kind);
// Writes the kind's signature at `at` and the version right after it; false
// (nothing written) for another kind.
bool PutSignature(u8* at, int kind, u8 version);
// The kind whose signature stands at `at`, or 0.
int KindAt(const u8* at);

// Where table byte k stands in the page of a layout.
enum PositionRule : u8 {
  kStraight = 0,      // page byte k
  kSectors528 = 1,    // k + 16 x (k div 512): the spare slice of each sector skipped
  kShift16From512 = 2,  // k below 512, else k + 16
};
u32 PagePosition(PositionRule rule, u32 k);

// Pair values a reader counts bad (bit v: pair value v). The MTD drivers mark
// worn and reserved blocks with 01 and 10, so only 11 is usable by default.
constexpr u8 kBadUnlessUsable = 0x7;   // 00, 01, 10
constexpr u8 kBadWhenLowCleared = 0x4;  // 10 only

// What a table that lists the very block it was read from does (that block is
// never flagged).
enum OwnBlockRule : u8 {
  kOwnSelectLast = 0,   // the last device block selected for erase and program
  kOwnSelectRead = 1,   // the block read selected for erase and program
  kOwnDeselectRead = 2,  // the block read deselected for both
  kOwnNothing = 3,
  kOwnFlagged = 4,  // flagged like any other block
};

// How one scheme reads its table back from the pages the engine delivers. A
// scheme's record names its signature place and positions and what it changes
// of these defaults.
struct ReadLayout {
  u32 sig_pos;                // first signature byte in the raw page
  bool check_version = true;  // the version byte 1 must follow the signature
  u32 ff_after_version = 1;   // 0xFF bytes that must follow the version byte
  // "1tbB" is taken too: always (kMirrorAlways), while the DUT has no table
  // yet in this scan (kMirrorUntabled), or never.
  enum MirrorRule : u8 { kMainOnly = 0, kMirrorUntabled = 1, kMirrorAlways = 2 } mirror = kMainOnly;
  PositionRule positions;
  u8 bad_pairs = kBadUnlessUsable;  // or kBadWhenLowCleared
  OwnBlockRule own_block = kOwnSelectLast;
  // Message prefix of the search and per-DUT lines ("BBMgr_MPF_MECC- "); null:
  // those lines are not written.
  const char* prefix = nullptr;
  u32 found_level = 1;  // debug level from which the found lines are written
  // The lines go to the debug console at every level, each closed by a space,
  // with no search line.
  bool console = false;
};

// Table bytes straight from page byte 0, every pair but 11 bad, the block read
// flagged like any other: for schemes that check their signature themselves
// and parse the table page with Reader::ParseTable.
extern const ReadLayout kStraightTable;

// Address of the socket-failure report of a fresh device beside a tabled one.
constexpr u32 kMixedBatchAddress = 0x4242;

// Read-back state of one scan and its evaluation: the pages of the top blocks
// are analysed one by one, the tables found are merged per DUT, and the
// mixed-batch rule decides what the engine takes.
class Reader {
 public:
  // Index of the page a table was last found on (-1: none in this scan).
  int m_nBBTFoundIndex = -1;
  // One byte per physical block, bit s = bad in DUT s's table.
  HostMem<u8> m_pBadBlkFlags;
  // Block each DUT's table was found in during this scan (0: none).
  u32 m_dwBBTBlock[4] = {0, 0, 0, 0};

  // The flag array of `blocks` bytes when there is none; false without memory.
  bool AllocFlags(FlashProgAPI* host, u32 blocks);
  // Start of a scan: nothing found, no flags, no DUT with a table (a device
  // swapped in since the last scan must not pass as a tabled one).
  void Begin(u32 blocks);
  // Page `index`, read from physical `block` on every DUT (words[s]: one 16-bit
  // value per bus word), copied into bufs[s] (m_page_sz_bytes each) and
  // evaluated for each active DUT. A DUT whose buffer is missing is failed.
  // Answers the DUTs whose page held a table.
  u16 AnalyzePage(BadBlockMgr& s, const ReadLayout& layout, int index, u32 block, u16** words,
                  u8* const bufs[4], u32 debug);
  bool HasTable(int dut) const { return m_dwBBTBlock[dut] != 0; }
  // Whether every active DUT holds a table.
  bool AllActiveTabled() const;
  // The mixed-batch rule: no flags or no table found: false; otherwise each
  // active DUT without a table is failed (address 0x4242, data 1) and the
  // flags of the device's blocks are copied into info.
  bool GetBadBlockInfo(BadBlockMgr& s, unsigned char* info);
  // Merges the table bytes of a page read from `block` (in buf, the DUT's
  // byte order) into DUT d's flags, by the layout's positions and pair rule.
  void ParseTable(BadBlockMgr& s, const ReadLayout& l, int d, const u8* buf, u32 block, int index, u32 debug);

 private:
  void OwnBlock(BadBlockMgr& s, const ReadLayout& l, u32 b, int skt, int index, u32 debug);
};

// The two highest blocks of the device not listed bad on DUT d (main, then
// mirror); block 0 when none is left.
void TopGoodBlocks(const BadBlockMgr& s, int dut, u32& main, u32& mirror);

// Physical block of read-back page i when `count` top blocks are read:
// ascending from m_dev_blocks - count, or descending from the last block.
// False for i outside the count.
bool QueryTopBlock(u32 dev_blocks, u32 count, bool descending, int i, int& block, int& page);

}  // namespace two_bit_table
