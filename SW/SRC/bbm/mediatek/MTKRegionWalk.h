// Block placement shared by the MediaTek schemes: the skip placement from a
// lower bound, the first good block at or after a block, the per-socket limits
// of the device and its file-system area, and the walk that spreads
// file-system blocks over regions of 256 physical blocks, each led by a
// pattern block, as the image's region table says.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace mtk {

constexpr u32 kRegionBlocks = 256;
// Blocks of a region counted as usable capacity; the other 12 hold the pattern
// block and the platform's spares.
constexpr u32 kRegionCapacity = 244;
constexpr u32 kPatternBase = kRegionBlocks - kRegionCapacity;

// skip(from, x): x moved past the DUT's bad blocks from `from` on.
inline u64 Skip(const BadBlockMgr& s, int dut, u32 from, u64 x) {
  return x < BadBlockMgr::kNoBlock ? s.SkipWalk(dut, static_cast<u32>(x), from) : x;
}
// The first block at or after p that is not bad on the DUT.
u64 FirstGood(const BadBlockMgr& s, int dut, u64 p);
// A walked block as a map entry: the block, or kNoBlock past 32 bits.
inline u32 Entry(u64 p) { return p < BadBlockMgr::kNoBlock ? static_cast<u32>(p) : BadBlockMgr::kNoBlock; }

// The first block b < n whose physical block map[b] (kNoBlock aside) an
// earlier block already has, that one in *earlier; n when none. Tables of the
// image can name one physical block twice, which would program it twice.
u32 SharedPlacement(const u32* map, u32 n, u32* earlier);

// The bad-block limits of one socket after the list checks: more listed bad
// blocks than the scheme allows, or more in the file-system area
// [fs_first, fs_first + fs_blocks) than regions x 244 - fs_image_blocks (a
// file-system image larger than its regions allows none), fail the socket with
// the line that says so. fs_blocks 0: no file system. True when the socket was
// failed; *gone is set when no socket is left.
bool CheckLimits(BadBlockMgr& s, int dut, u32 fs_first, u32 fs_blocks, u32 regions, u32 fs_image_blocks,
                 int* gone);

// The file-system area of one socket.
struct Regions {
  u32 phys_first;     // C[0], the first physical block of region 0
  u32 count;          // R
  u32 fs_first;       // image block of file-system block 0
  u32 fs_blocks;      // file-system blocks in the image
  u32 pattern_first;  // image block of region 0's pattern block
};

// Reads the region-table value of file-system block j; false when the image
// does not deliver it.
typedef bool (*ValueRead)(void* ctx, u32 j, u32* value);

enum class WalkFault : u8 { kNone, kUnreadable, kNoRegion, kLeavesRegion };
struct WalkResult {
  WalkFault fault;
  u32 j;      // the file-system block (or pattern region) concerned
  u32 value;  // its region-table value
};

// Places the pattern blocks and file-system blocks of one socket into map
// (map_len entries; nothing is written at or past it), counting the DUT's bad
// blocks per region into bad_in_region[0 .. R - 1]; placed[0 .. R - 1] is
// scratch. A value at or above the total capacity falls in no region; a block
// that would leave its region's 256 blocks stops the walk. A return to a region
// continues after its last placed block.
WalkResult WalkRegions(const BadBlockMgr& s, int dut, const Regions& r, ValueRead read, void* ctx, u32* map,
                       u32 map_len, u32* bad_in_region, u32* placed);

// The event-log line of a walk fault for DUT dut, and the socket failed; 1
// when no socket is left.
int FailWalk(BadBlockMgr& s, int dut, const WalkResult& w);

}  // namespace mtk
