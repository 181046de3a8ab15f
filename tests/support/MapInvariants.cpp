/*
 * Checks a logical to physical block map socket by socket and returns one text per breach, an
 * empty list meaning none. KitMapView fills the view from a driver, and MapInvariantFaults reads
 * the map through the view's callbacks. Those callbacks keep a reference to the driver, so it must
 * outlive the view; the bad block lists are copied when the view is made.
 */
#include "MapInvariants.h"

#include <algorithm>
#include <array>
#include <set>

#include "BlockPairs.h"

namespace schemekit {

namespace {
constexpr u32 kNo = BadBlockMgr::kNoBlock;

std::string At(int d, u32 blk) { return "DUT " + std::to_string(d) + " logical " + std::to_string(blk) + ": "; }
}  // namespace

std::vector<std::string> MapInvariantFaults(const MapView& v) {
  std::vector<std::string> faults;
  // One translate call answers for four sockets, so the map is read once here. Slots start as kNo,
  // so one that translate leaves alone counts as unmapped.
  std::vector<std::array<u32, 4>> map(v.dev_blocks);
  for (u32 b = 0; b < v.dev_blocks; ++b) {
    u32 phys[4] = {kNo, kNo, kNo, kNo};
    v.translate(b, phys);
    std::copy(phys, phys + 4, map[b].begin());
  }
  for (int d = 0; d < 4; ++d) {
    if (!(v.duts & (1u << d))) continue;
    const std::set<u32> bad(v.bad[d].begin(), v.bad[d].end());
    for (const PartitionSpan& p : v.partitions) {
      u32 last = kNo;
      for (u64 b = p.start; b <= p.end && b < v.dev_blocks; ++b) {
        // Without a walk order the block number itself must rise. Unmapped blocks are skipped but
        // do not reset `last`: 10, none, 10 is still a fault.
        const u32 ph = map[b][d] == kNo || !v.walk_order ? map[b][d] : v.walk_order(map[b][d]);
        if (ph == kNo) continue;
        if (last != kNo && ph <= last)
          faults.push_back(At(d, static_cast<u32>(b)) + "block " + std::to_string(ph) + " not above " +
                           std::to_string(last));
        // Moves on even after a fault, so 10, 5, 6 reports only the 5.
        last = ph;
      }
    }
    std::vector<blockpairs::Pair> selected;
    for (u32 b = 0; b < v.dev_blocks; ++b) {
      const u32 ph = map[b][d];
      if (ph != kNo && bad.count(ph)) faults.push_back(At(d, b) + "bad block " + std::to_string(ph));
      // The bad block check above covers the whole device; the checks below cover only selected
      // blocks in the programmed range.
      if (b >= v.prog_blocks || !v.selected(b)) continue;
      if (ph == kNo) {
        if (!v.null_slot || !v.null_slot(d, b)) faults.push_back(At(d, b) + "selected, no block and data for it");
        continue;
      }
      selected.push_back({b, ph});
    }
    // Pairs are gathered per socket, since the same block number on two sockets is no clash.
    const std::string shared = blockpairs::TwoOnOne(selected);
    if (!shared.empty()) faults.push_back("DUT " + std::to_string(d) + ": " + shared);
  }
  return faults;
}

MapView KitMapView(SchemeDriver& drv, const std::vector<PartitionSpan>& partitions) {
  MapView v;
  const Geometry& g = drv.Geo();
  v.dev_blocks = g.blocks;
  // With no scheme this is 0, which turns off the checks on selected blocks.
  v.prog_blocks = drv.Scheme() ? std::min(drv.Scheme()->NumBlocksProgGet(), g.blocks) : 0;
  v.partitions = partitions;
  v.translate = [&drv](u32 blk, u32 phys[4]) { drv.Translate(blk, phys); };
  v.selected = [&drv](u32 blk) { return drv.Host().SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, blk); };
  v.duts = static_cast<u8>(drv.Host().ActiveDutMask() & 0xF);
  BadBlockMgr* s = drv.Scheme();
  for (int d = 0; d < 4 && s; ++d) {
    for (u32 k = 0; k < s->ListedCount(d); ++k) v.bad[d].push_back(s->ListedBlock(d, k));
  }
  // Asks the current scheme for every page of the block and answers true only if none yields data
  // for this socket.
  v.null_slot = [&drv, g](int dut, u32 blk) {
    BadBlockMgr* scheme = drv.Scheme();
    if (!scheme) return false;
    // A block of zero bytes: no rule that looks at blank pages applies.
    std::vector<u8> bytes(g.BlockBytes(), 0);
    ImagePageInfo info{};
    // Widened before multiplying, then split in two halves: blocks of 0x20000 bytes put block
    // 0x8000 at low 0, high 1.
    const u64 off = u64{g.BlockBytes()} * blk;
    info.beg_data_p = bytes.data();
    info.end_data_p = bytes.data() + bytes.size() - 1;
    info.beg_offset = static_cast<u32>(off);
    info.beg_offset_hi = static_cast<u32>(off >> 32);
    info.first_sector = blk;
    info.num_sectors = 1;
    info.stream_pos = AlgorithmTypes::STREAM_POS_NONE;
    for (u32 page = 0; page < g.pages; ++page) {
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
      unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
      scheme->PageDataGet(blk, page, mode, data, info);
      // In common mode slot 0 stands for all sockets; otherwise each has its own.
      if ((mode == BadBlockMgr::DATA_MODE_COMMON ? data[0] : data[dut]) != nullptr) return false;
    }
    return true;
  };
  return v;
}

}  // namespace schemekit
