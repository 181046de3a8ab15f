#include "bbm/BlockPlacementCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

namespace placement_check {

namespace {
bool IsTableBlock(const Rules& r, u32 blk) {
  for (u32 k = 0; k < r.table_count; ++k)
    if (r.table_blocks[k] == blk) return true;
  return false;
}

u64 ImageBytes(BadBlockMgr& s) {
  const char* text = s.m_flashapi_p->InfoStrGet(ProgAPIConst::INFO_USER_DATA_SIZE);
  return text ? std::strtoull(text, nullptr, 10) : 0;
}

// Raw page `page` of image block `blk` into `out` (erased past the image);
// false when the host cannot give it.
bool ImagePage(BadBlockMgr& s, u64 image_bytes, u32 blk, u32 page, u8* out) {
  const u32 raw = s.m_rawpage_sz_bytes;
  const u64 at = (u64{blk} * s.m_pages_per_blk + page) * raw;
  std::memset(out, 0xFF, raw);
  if (at >= image_bytes) return true;
  const u64 left = image_bytes - at;
  const u32 want = left < raw ? static_cast<u32>(left) : raw;
  void* dest = out;
  if (at + want > 0xFFFFFFFFull || s.m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dest, want) < want) return false;
  if (dest != out) std::memcpy(out, dest, want);
  return true;
}

bool Erased(const u8* p, u32 bytes) {
  for (u32 k = 0; k < bytes; ++k)
    if (p[k] != 0xFF) return false;
  return true;
}

// Whether image block `blk` holds no data, read through the raw-page buffer `page`.
bool BlankWith(BadBlockMgr& s, u32 blk, u8* page) {
  const u64 bytes = ImageBytes(s);
  for (u32 p = 0; p < s.m_pages_per_blk; ++p)
    if (!ImagePage(s, bytes, blk, p, page) || !Erased(page, s.m_rawpage_sz_bytes)) return false;
  return true;
}

// Raw-page buffers for the withheld blocks' reads, taken before any socket is
// judged: without them every socket fails, where a memory shortage would
// otherwise read as lost data on some.
struct PageBufs {
  HostMem<u8> a, b;
  bool Alloc(BadBlockMgr& s) {
    return a.Alloc(s.m_flashapi_p, s.m_rawpage_sz_bytes) && b.Alloc(s.m_flashapi_p, s.m_rawpage_sz_bytes);
  }
};

// Whether image blocks a and b hold the same bytes (false when one cannot be read).
bool SameImageBlocks(BadBlockMgr& s, u32 a, u32 b, PageBufs& buf) {
  const u32 raw = s.m_rawpage_sz_bytes;
  u8* pa = buf.a;
  u8* pb = buf.b;
  const u64 bytes = ImageBytes(s);
  for (u32 p = 0; p < s.m_pages_per_blk; ++p) {
    if (!ImagePage(s, bytes, a, p, pa) || !ImagePage(s, bytes, b, p, pb) || std::memcmp(pa, pb, raw) != 0)
      return false;
  }
  return true;
}

// Blank state of each image block, read once: 0 not yet read, 1 blank, 2 data.
struct BlankCache {
  HostMem<u8> state;
  bool Blank(BadBlockMgr& s, u32 blk, u8* page) {
    if (!state) return BlankWith(s, blk, page);
    if (!state[blk]) state[blk] = BlankWith(s, blk, page) ? 1 : 2;
    return state[blk] == 1;
  }
};

// Whether a copy of withheld block `blk` with the same image bytes reaches DUT `dut`.
bool CopyReaches(BadBlockMgr& s, const Rules& rules, u32 blk, int dut, u32 blocks, PageBufs& buf) {
  u32 first = 0, end = 0;
  if (!rules.copies || !rules.copies(s, blk, &first, &end)) return false;
  for (u32 c = first; c < end && c < blocks; ++c) {
    if (c == blk || !s.m_flashapi_p->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, c)) continue;
    if (rules.withheld && rules.withheld(s, c, dut)) continue;
    if (SameImageBlocks(s, blk, c, buf)) return true;
  }
  return false;
}
}  // namespace

bool ImageBlockBlank(BadBlockMgr& s, u32 blk) {
  HostMem<u8> page;
  return page.Alloc(s.m_flashapi_p, s.m_rawpage_sz_bytes) && BlankWith(s, blk, page);
}

namespace {
int Run(BadBlockMgr& s, u32 blocks, const Rules& rules, bool placement) {
  FlashProgAPI* host = s.m_flashapi_p;
  if (blocks > s.m_dev_blocks) blocks = s.m_dev_blocks;
  HostMem<u8> used;
  const bool have_used = !placement || used.Alloc(host, s.m_dev_blocks ? s.m_dev_blocks : 1) != nullptr;
  // Buffers only where some socket withholds a block whose data may be lost.
  bool need_bufs = false;
  for (int d = 0; d < 4 && rules.data_lost && rules.withheld && !need_bufs; ++d)
    for (u32 l = 0; l < blocks && !need_bufs && (BadBlockMgr::ActiveDUTMask() & (1u << d)); ++l)
      need_bufs = host->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, l) && rules.withheld(s, l, d);
  PageBufs buf;
  const bool have_bufs = !need_bufs || buf.Alloc(s);
  BlankCache blank;
  if (blank.state.Alloc(host, s.m_dev_blocks ? s.m_dev_blocks : 1))
    std::memset(blank.state, 0, s.m_dev_blocks ? s.m_dev_blocks : 1);
  int none_left = 0;
  for (int d = 0; d < 4; ++d) {
    if (!(BadBlockMgr::ActiveDUTMask() & (1u << d))) continue;
    if (used)
      for (u32 b = 0; b < s.m_dev_blocks; ++b) used[b] = 0;
    const char* why = have_used && have_bufs ? nullptr : "no memory";
    u32 bad_logical = 0, bad_phys = 0;
    bool table = false, lost = false;
    for (u32 l = 0; l < blocks && !why; ++l) {
      if (!host->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, l)) continue;
      if (rules.withheld && rules.withheld(s, l, d)) {
        // A withheld block loses nothing when it is blank or a copy of it gets there.
        if (!rules.data_lost || blank.Blank(s, l, buf.a) || CopyReaches(s, rules, l, d, blocks, buf)) continue;
        lost = true;
        bad_logical = l;
        why = "left out";
        break;
      }
      if (!placement) continue;
      u32 phys[4] = {BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock};
      s.BlockNumTranslate(l, phys);
      const u32 p = phys[d];
      if (p >= s.m_dev_blocks) why = "beyond the device";
      else if (s.IsListedBad(d, p)) why = "on a bad block";
      else if (used[p]) why = "on a block used twice";
      else used[p] = 1;
      if (why) {
        bad_logical = l;
        bad_phys = p;
        table = IsTableBlock(rules, l);
        // The other block on p may be the table copy.
        if (!table && p < s.m_dev_blocks && used[p])
          for (u32 k = 0; k < rules.table_count && !table; ++k) {
            u32 t[4] = {0, 0, 0, 0};
            if (rules.table_blocks[k] >= blocks) continue;
            s.BlockNumTranslate(rules.table_blocks[k], t);
            table = t[d] == p;
          }
      }
    }
    if (!why) continue;
    char msg[120];
    if (lost)
      std::snprintf(msg, sizeof msg, "Image data in block %d is left out on Skt%d", bad_logical, 4 - d);
    else
      std::snprintf(msg, sizeof msg, "Block placement failed on Skt%d: block %d mapped to %d %s", 4 - d, bad_logical,
                    bad_phys, why);
    const u8 mask = static_cast<u8>(1u << d);
    if (table ? s.FailSockets(mask, msg, s.ListedCount(d), 0x4444) : s.FailSockets(mask, msg)) none_left = 1;
  }
  return none_left;
}
}  // namespace

int Check(BadBlockMgr& s, u32 blocks, const Rules& rules) { return Run(s, blocks, rules, true); }

int WithheldData(BadBlockMgr& s, u32 blocks, const Rules& rules) { return Run(s, blocks, rules, false); }

}  // namespace placement_check
