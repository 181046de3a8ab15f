/*
 * Places the image's boot, code and region blocks around each socket's bad blocks and patches the
 * pages that record those places. Initialize parses the image into m_im and sizes the buffers; a
 * failure there is kept in m_refusal and refuses the sockets later. For each set of devices
 * BadBlocksReadNotify fills the per-socket maps through the boot, code and region remaps, in that
 * order because code positions continue from the boot end. Block translation and page building
 * then only read those maps. The BB_ methods work from compare results instead and recognise
 * devices that already carry a re-mark block.
 */
#include "bbm/mediatek/BBMgr_MTK_RFN_V310.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/mediatek/MTKRegionWalk.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("MTK RFN/TB4/DU7 Style V310", 0xE8, "..\\BBMgr_MTK_RFN_V310", &BBMgr_MTK_RFN_V310::Construct)

using AlgorithmTypes::PROGRAM_SECTOR_OP;

namespace {
const char kNoMemory[] = "Not Enough Available Memory.";
const char kUnmatch[] = "IM File is unmatch with device";
constexpr u32 kPatternBuf = 1024;

// The reader handed to mtk_im::Parse, with the scheme itself as ctx. It returns true only when all
// n bytes were read.
bool ReadIm(void* ctx, u64 offset, u32 n, u8* out) {
  auto* s = static_cast<BBMgr_MTK_RFN_V310*>(ctx);
  if (s->m_dev_word_bits != 16) return s->GetImageData(offset, out, n, false) == n;
  // A 16-bit image holds each 16-bit unit byte-exchanged: read whole units.
  u8 tmp[64];
  // Widens the request to even bounds: offset 3 with n 4 reads 6 bytes from offset 2, and the copy
  // below then starts at tmp + 1.
  const u64 first = offset & ~u64{1};
  const u32 len = static_cast<u32>(((offset + n + 1) & ~u64{1}) - first);
  // The limit applies to the widened length, so 64 bytes from an odd offset need 66 and are
  // refused.
  if (len > sizeof tmp || s->GetImageData(first, tmp, len, false) != len) return false;
  for (u32 i = 0; i + 1 < len; i += 2) {
    const u8 t = tmp[i];
    tmp[i] = tmp[i + 1];
    tmp[i + 1] = t;
  }
  std::memcpy(out, tmp + (offset - first), n);
  return true;
}
}  // namespace

BBMgr_MTK_RFN_V310::~BBMgr_MTK_RFN_V310() { ose::dbgprintf("BBMgr_MTK_RFN_V310: dtor\n"); }

BadBlockMgr* BBMgr_MTK_RFN_V310::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_MTK_RFN_V310>(params);
}

const char* BBMgr_MTK_RFN_V310::File() const { return kSchemeFile; }

// 1024 device blocks with m_blk_bad_max at 20 give 1004. The comparison keeps the result at 0
// instead of wrapping when the allowance covers the whole device.
u32 BBMgr_MTK_RFN_V310::NumBlocksProgGet() {
  return m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
}

// ---- image ----------------------------------------------------------------------

u32 BBMgr_MTK_RFN_V310::GetImageData(u64 offset, u8* buffer, u32 size, bool main_only) {
  // The image is measured in raw pages, spare included, and offset counts raw bytes whether or not
  // main_only is set.
  const u64 image = u64{m_img_blocks} * m_pages_per_blk * m_page_sz_bytes;
  // ImageBufGet takes a 32-bit offset, so an image of 4 GiB or more is refused here before the
  // casts below could cut an offset short.
  if (!buffer || size == 0 || offset >= image || image > 0xFFFFFFFFull) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Invalid parameter for GetImageData.\n");
    return 0;
  }
  u32 got = 0;
  u64 at = offset;
  while (got < size && at < image) {
    const u64 in_page = at % m_page_sz_bytes;
    // With main_only the spare bytes are stepped over without being counted: for a 2048-byte main
    // area in a 2112-byte page, offset 2048 moves on 64 bytes to the next page.
    if (main_only && in_page >= m_mainarea_sz_bytes) {
      at += m_page_sz_bytes - in_page;
      continue;
    }
    u64 want = size - got;
    if (main_only && want > m_mainarea_sz_bytes - in_page) want = m_mainarea_sz_bytes - in_page;
    if (want > image - at) want = image - at;
    void* dest = buffer + got;
    const u32 n = m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dest, static_cast<u32>(want));
    // Ending on a zero or oversized count keeps the loop from spinning or overrunning the buffer.
    // The caller then gets a short count and has to compare it with the size it asked for.
    if (n == 0 || n > want) break;
    got += n;
    at += n;
  }
  if (got != size) SchemeRaise(bbm_err::kParameter, __LINE__, "Size unmatch.\n");
  return got;
}

void BBMgr_MTK_RFN_V310::DisableBlocks(u32 first, u32 end) {
  for (u32 b = first; b < end; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
}

void BBMgr_MTK_RFN_V310::EnableBlocks(u32 first, u32 end) {
  for (u32 b = first; b < end; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
}

mtk_im::Geometry BBMgr_MTK_RFN_V310::ImGeometry() {
  return {m_mainarea_sz_bytes, m_page_sz_bytes, m_pages_per_blk, m_dev_word_bits, m_img_blocks, NumBlocksProgGet(),
          m_dev_blocks};
}

void BBMgr_MTK_RFN_V310::Initialize() {
  BadBlockMgr::Initialize();
  ose::dbgprintf("BBMgr_MTK_RFN_V310: Initialize\n");
  m_refusal = nullptr;
  const u32 raw = m_page_sz_bytes;
  const u32 prog = NumBlocksProgGet();
  // Programming starts switched off for the image's blocks; further down only blocks that get a
  // place are switched on again. A refusal in between leaves them off.
  DisableBlocks(0, prog < m_img_blocks ? prog : m_img_blocks);
  auto refuse = [&](const char* why) {
    SchemeRaise(bbm_err::kParameter, __LINE__, why);
    m_refusal = why;
  };
  // These arrays are sized by device blocks, not image blocks, because physical block numbers and
  // list positions index them.
  if (!m_biCompare[0].Alloc(m_flashapi_p, m_dev_blocks) || !m_biCompare[1].Alloc(m_flashapi_p, m_dev_blocks) ||
      !m_unprogrammedBad.Alloc(m_flashapi_p, m_dev_blocks) || !m_im.Alloc(m_flashapi_p, 1) ||
      !m_list.Alloc(m_flashapi_p, m_dev_blocks) || !m_entries.Alloc(m_flashapi_p, m_dev_blocks)) {
    refuse(kNoMemory);
    return;
  }
  std::memset(m_biCompare[0], 0, m_dev_blocks);
  std::memset(m_biCompare[1], 0, m_dev_blocks);
  std::memset(m_unprogrammedBad, 0, m_dev_blocks);
  if (m_mainarea_sz_bytes < 512 || raw < kSector || m_img_blocks == 0) {
    refuse(kUnmatch);
    return;
  }
  mtk_im::File& f = *m_im.get();
  // Parse is given m_list and m_entries with room for m_dev_blocks items each. The remaps read
  // both later, so they must live as long as m_im.
  const char* why = mtk_im::Parse(&ReadIm, this, ImGeometry(), {m_list, m_entries, m_dev_blocks}, &f);
  if (f.notes & mtk_im::kNotSupported) SchemeRaise(bbm_err::kParameter, __LINE__, "IM File is not supported");
  if (why) {
    refuse(why);
    return;
  }
  // The space and list pages name a U-Image only beside a B-Image in the last
  // place: the target would not find images laid out otherwise.
  if (f.notes & mtk_im::kBImageNotLast) {
    refuse("B-Image is not the last code image");
    return;
  }
  if (f.notes & mtk_im::kUImageNotLast) {
    refuse("U-Image is not the last code image");
    return;
  }
  // Table copies: each region's table pages, one after the other.
  m_fsCopyPages = 0;
  for (u32 r = 0; r < f.region_count; ++r) {
    m_fsCopyAt[r] = m_fsCopyPages;
    // Rounded up to whole pages: a table of 5000 bytes with a 2048-byte main area takes 3.
    // m_fsCopyAt keeps each region's first page in the shared copy buffer.
    m_fsCopyPages += (f.region[r].table_bytes + m_mainarea_sz_bytes - 1) / m_mainarea_sz_bytes;
  }
  // Computed in 64 bits, since the product of pages and page size may not fit the 32-bit size
  // passed to Alloc.
  const u64 copy_bytes = u64{m_fsCopyPages} * raw;
  if (copy_bytes > 0xFFFFFFFFull) {
    refuse(kNoMemory);
    return;
  }
  for (int s = 0; s < 4; ++s) {
    if (!m_dwBlockMap[s].Alloc(m_flashapi_p, m_img_blocks) || !m_dwBlockIdx[s].Alloc(m_flashapi_p, m_img_blocks) ||
        !m_fsTableBytes[s].Alloc(m_flashapi_p, m_img_blocks) || !m_badFlag[s].Alloc(m_flashapi_p, m_dev_blocks) ||
        !m_page_buf[s].Alloc(m_flashapi_p, raw) || !m_bootRemap[s].Alloc(m_flashapi_p, mtk_im::kMaxBoot) ||
        !m_codeRemap[s].Alloc(m_flashapi_p, mtk_im::kMaxImages) ||
        (m_fsCopyPages && !m_fsTablePages[s].Alloc(m_flashapi_p, static_cast<u32>(copy_bytes)))) {
      refuse(kNoMemory);
      return;
    }
    // Bytes of 0xFF make each map entry 0xFFFFFFFF, a block without a place. A zero in
    // m_fsTableBytes means the table page is taken from the image as it stands.
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_img_blocks);
    std::memset(m_dwBlockIdx[s], 0xFF, sizeof(u32) * m_img_blocks);
    std::memset(m_fsTableBytes[s], 0, sizeof(u32) * m_img_blocks);
    std::memset(m_badFlag[s], 0, m_dev_blocks);
    std::memset(m_page_buf[s], 0xFF, raw);
    std::memset(m_bootRemap[s], 0, sizeof(Remap) * mtk_im::kMaxBoot);
    std::memset(m_codeRemap[s], 0, sizeof(Remap) * mtk_im::kMaxImages);
  }
  // The scratch page is where one socket's patches are made; the common page serves the sockets
  // that need none.
  if (!m_common_page.Alloc(m_flashapi_p, raw) || !m_scratch_page.Alloc(m_flashapi_p, raw)) {
    refuse(kNoMemory);
    return;
  }
  // Selection: boot and code images, and each region from its table on (its
  // header blocks stay off: no table places them).
  for (u32 i = 0; i < f.boot_count; ++i) EnableBlocks(f.boot[i].start, f.boot[i].start + f.boot[i].blocks);
  for (u32 u = 0; u < f.code_count; ++u) EnableBlocks(f.image[u].start, f.image[u].start + f.image[u].blocks);
  for (u32 r = 0; r < f.region_count; ++r) {
    const mtk_im::Region& g = f.region[r];
    EnableBlocks(g.first + g.w0, g.first + g.w0 + g.table_blocks + g.data);
  }
  // Block 0 of the image stands for the re-mark block, whose pages PageDataGet makes itself. A
  // boot or code image that selected it above would lose its own data there, hence the report.
  if (m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, 0))
    SchemeRaise(bbm_err::kParameter, __LINE__, "DummyBlk shouldn't be programmed!");
  // Switched on after the test above, which would otherwise see this very selection.
  EnableBlocks(0, 1);
  m_flashapi_p->SectorSelectUpdate();
  // Re-mark settings.
  if (!m_rmarkPattern) {
    if (!m_rmarkPattern.Alloc(m_flashapi_p, kPatternBuf)) {
      refuse(kNoMemory);
      return;
    }
    std::memset(m_rmarkPattern, 0, kPatternBuf);
    if (!m_flashapi_p->SFStringGet("MTK: Rmark pattern", m_rmarkPattern) ||
        std::strlen(m_rmarkPattern) > kMaxPattern) {
      if (m_rmarkPattern[0]) SchemeRaise(bbm_err::kParameter, __LINE__, "Parameter out of range: MTK: Rmark pattern ");
      std::memset(m_rmarkPattern, 0, kPatternBuf);
      std::memcpy(m_rmarkPattern, REMARK_PATTERN, sizeof REMARK_PATTERN);
    }
  }
  u32 bi = 0;
  if (m_flashapi_p->SFValueGet("MTK: Rmark pattern BI", &bi)) m_goodBi[1] = static_cast<u16>(bi);
}

// ---- remap tables ------------------------------------------------------------------

int BBMgr_MTK_RFN_V310::FailNoBlocks(int s, const char* line) {
  char msg[112];
  // Socket numbers run against the index: s = 0 is socket 4 and s = 3 is socket 1.
  std::snprintf(msg, sizeof msg, "Not enough blocks on SKT %d \n", 4 - s);
  if (line) std::snprintf(msg, sizeof msg, "%s", line);
  // The maps are emptied so that a half-finished placement is not used for the failed socket.
  if (m_dwBlockMap[s]) std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_img_blocks);
  if (m_fsTableBytes[s]) std::memset(m_fsTableBytes[s], 0, sizeof(u32) * m_img_blocks);
  return FailSocket(s, msg);
}

// Keeps two views of one placement: the physical block, which translation returns, and the index
// that BuildPage writes into block lists. A block outside the image is ignored.
void BBMgr_MTK_RFN_V310::Place(int s, u32 blk, u32 phys, u32 idx) {
  if (blk >= m_img_blocks) return;
  m_dwBlockMap[s][blk] = phys;
  m_dwBlockIdx[s][blk] = idx;
}

// A record without a reservation passes at once. The sum is made in 64 bits so that start plus
// blocks cannot wrap.
bool BBMgr_MTK_RFN_V310::RecordCheck(int s, const mtk_im::Record& r) {
  return !r.reserved || ListedIn(s, r.start, u64{r.start} + r.blocks) <= r.reserved;
}

// Places the boot images and derives their page ranges; false means the socket has no valid
// layout. Here j is a physical block number while image 0 is placed and a position in m_list for
// the images after it.
bool BBMgr_MTK_RFN_V310::BootRemap(int s) {
  const mtk_im::File& f = *m_im.get();
  const u32 ppb = m_pages_per_blk;
  const u32* list = m_list;
  u64 j = 0;
  for (u32 i = 0; i < f.boot_count; ++i) {
    const mtk_im::Record& r = f.boot[i];
    if (!RecordCheck(s, r)) return false;
    u64 first_idx = j;
    for (u32 k = 0; k < r.blocks; ++k) {
      // Image 0 takes the next good physical blocks from 0 up, without the list. With block 0 bad,
      // a two-block image lands on 1 and 2.
      if (i == 0) {
        while (j < m_dev_blocks && !Good(s, static_cast<u32>(j))) ++j;
        if (j >= m_dev_blocks) return false;
        Place(s, r.start + k, static_cast<u32>(j), static_cast<u32>(j));
      } else {
        while (j < f.list_size && !Good(s, list[j])) ++j;
        if (j >= f.list_size) return false;
        Place(s, r.start + k, list[j], static_cast<u32>(j));
      }
      if (k == 0) first_idx = j;
      ++j;
    }
    // Turns j from a physical block number into a list position: the one just behind the entry
    // that holds image 0's last block. Without this step the next image would start from a number
    // of the wrong kind.
    if (i == 0 && r.blocks) {
      const u32 last = m_dwBlockMap[s][r.start + r.blocks - 1];
      for (u32 p = 0; p < f.list_size; ++p)
        if (list[p] == last) {
          j = u64{p} + 1;
          break;
        }
    }
    Remap& m = m_bootRemap[s][i];
    // Image 0 reports its nominal start even when bad blocks pushed it up; the others report the
    // position they really got.
    const u64 start = (i == 0 ? u64{r.start} : first_idx) * ppb;
    // The end is exclusive. With 64 pages per block, an image at positions 5 and 7 (6 is bad) and
    // a reservation of 4 gets start 320, last 511 and end 576.
    const u64 end = r.reserved ? start + u64{r.reserved} * ppb : j * ppb;
    // Blocks pushed past the image's reservation would take the next image's.
    if (r.reserved && j * ppb > end) return false;
    if (end > 0xFFFFFFFFull) return false;
    m.start = static_cast<u32>(start);
    m.last = static_cast<u32>(j * ppb - 1);
    m.end = static_cast<u32>(end);
    // The next image begins behind the whole reservation, not behind the last block used: position
    // 9 in the case above.
    j = end / ppb;
  }
  // Page numbers, not blocks. CodeRemap divides the end by the pages per block to find its first
  // position, so BootRemap has to succeed first.
  m_brlytStart[s] = f.boot_count > 1 ? m_bootRemap[s][1].start : 0;
  m_brlytEnd[s] = f.boot_count ? m_bootRemap[s][f.boot_count - 1].end : 0;
  return true;
}

// Continues through m_list from the boot end. Image 0 keeps fixed positions and swaps in
// alternates for bad blocks, while the later images skip bad positions. Unlike the boot ranges,
// the end stored here is inclusive.
bool BBMgr_MTK_RFN_V310::CodeRemap(int s) {
  const mtk_im::File& f = *m_im.get();
  if (!f.code_count) return true;
  const u32 ppb = m_pages_per_blk;
  const u32* list = m_list;
  u64 i = m_brlytEnd[s] / ppb;
  const mtk_im::Record& c = f.image[0];
  // Positions in the list, counted in blocks; BuildPage writes them out without dividing.
  m_cbrPrev[s] = static_cast<u32>(i - 1);
  m_cbrStart[s] = static_cast<u32>(i);
  m_cbrEnd[s] = static_cast<u32>(i + c.reserved - 1);
  u64 prev_end = 0;
  for (u32 u = 0; u < f.code_count; ++u) {
    const mtk_im::Record& r = f.image[u];
    if (!RecordCheck(s, r)) return false;
    // First alternate for image 0, behind two runs of normal_cbr blocks. It has no effect on the
    // other images.
    u64 a = i + u64{2} * f.normal_cbr;
    for (u32 k = 0; k < r.blocks; ++k) {
      if (u == 0) {
        if (i < f.list_size && Good(s, list[i])) {
          Place(s, r.start + k, list[i], static_cast<u32>(i));
        } else {
          while (a < f.list_size && !Good(s, list[a])) ++a;
          if (a >= f.list_size) return false;
          // The alternate's physical block is stored under the original position i. With i
          // starting at 10 and normal_cbr 4, a bad position 11 is served by list[18] but still
          // recorded as 11.
          Place(s, r.start + k, list[a], static_cast<u32>(i));
          ++a;
        }
        ++i;
      } else {
        while (i < f.list_size && !Good(s, list[i])) ++i;
        if (i >= f.list_size) return false;
        Place(s, r.start + k, list[i], static_cast<u32>(i));
        ++i;
      }
      // Swapping after each placement leaves the image's first block on the last position and the
      // rest in order: positions 20, 21, 22 end up as 22, 20, 21.
      if ((r.attr & mtk_im::kAttrFirstLast) && k > 0) {
        u32* map = m_dwBlockMap[s];
        u32* idx = m_dwBlockIdx[s];
        const u32 b0 = r.start, bk = r.start + k;
        const u32 tm = map[b0], ti = idx[b0];
        map[b0] = map[bk];
        idx[b0] = idx[bk];
        map[bk] = tm;
        idx[bk] = ti;
      }
    }
    Remap& m = m_codeRemap[s][u];
    u64 start;
    if (u == 0) {
      start = u64{m_cbrStart[s]} * ppb;
      // Alternates taken past the reservation stay the control-block image's.
      if (a > i) i = a;
    } else {
      // Follows on from the positions really taken by the previous image, which may lie beyond its
      // reservation.
      start = prev_end + 1;
    }
    const u64 end = r.reserved ? start + u64{r.reserved} * ppb - 1 : i * ppb - 1;
    // Image 0 is exempt because its alternates may lie past its reservation; any other image that
    // outgrows its own fails the socket.
    if (r.reserved && u != 0 && i * ppb > end + 1) return false;
    // Guards the 32-bit values stored below. An i of 0 would make the last page wrap.
    if (end >= 0xFFFFFFFFull || i * ppb == 0) return false;
    m.start = static_cast<u32>(start);
    m.last = static_cast<u32>(i * ppb - 1);
    m.end = static_cast<u32>(end);
    const u64 next = (end + 1) / ppb;
    // The next image starts after every position this one took.
    i = next > i ? next : i;
    prev_end = i * ppb - 1;
  }
  return true;
}

// Places each region's data blocks and its table. A table entry holds the physical block above its
// low byte and the group in that byte, so 0x1203 is block 0x12 of group 3. False means a group has
// run out of good blocks.
bool BBMgr_MTK_RFN_V310::FsRemap(int s) {
  const mtk_im::File& f = *m_im.get();
  const u32 main = m_mainarea_sz_bytes, raw = m_page_sz_bytes, ppb = m_pages_per_blk;
  if (m_dev_word_bits != 8 && m_dev_word_bits != 16 && f.region_count) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Unsupported data width.\n");
    return true;
  }
  for (u32 ri = 0; ri < f.region_count; ++ri) {
    const mtk_im::Region& rg = f.region[ri];
    const u32* ent = m_entries.get() + rg.entry_at;
    u32 rvd[mtk_im::kMaxGroups];
    // Each group has its own cursor into the reserve, starting at the same entry and moving past
    // each replacement taken.
    for (u32 g = 0; g < rg.groups; ++g) rvd[g] = rg.rvd_start;
    const u32 e = rg.first + rg.w0;
    const u32 pages = (rg.table_bytes + main - 1) / main;
    u8* copy = m_fsTablePages[s].get() + u64{m_fsCopyAt[ri]} * raw;
    // The table is read afresh from the image for each run, so replacements made for earlier
    // devices do not remain in the copy.
    if (GetImageData(u64{e} * ppb * raw, copy, pages * raw, false) != pages * raw) return true;
    bool patched = false;
    // Turns a table offset into a place in the raw copy by stepping over spare bytes: with a
    // 2048-byte main area and 2112-byte pages, offset 2050 is byte 2114.
    auto put16 = [&](u32 t, u16 v) {
      u8* p = copy + u64{t / main} * raw + t % main;
      if (m_dev_word_bits == 8)
        bo::PutLE16(p, v);
      else
        bo::PutBE16(p, v);
    };
    for (u32 k = 0; k < rg.data; ++k) {
      const u32 blk = e + rg.table_blocks + k;
      const u32 phys = ent[k] >> 8;
      if (Good(s, phys)) {
        Place(s, blk, phys, k);
        continue;
      }
      const u32 g = ent[k] & 0xFF;
      // A replacement must come from the bad block's own group, because the table stores only an
      // index within the group.
      u32 x = rvd[g];
      while (x < rg.entries && ((ent[x] & 0xFF) != g || !Good(s, ent[x] >> 8))) ++x;
      if (x >= rg.entries) return false;
      Place(s, blk, ent[x] >> 8, x);
      rvd[g] = x;
      // The groups are interleaved, so dividing by their number gives the index within one. With 2
      // groups, entry 201 is written as 100, and the group's word in the table's last 16 bytes
      // becomes 101, the next free index.
      put16(2 * k, static_cast<u16>(rvd[g] / rg.groups));
      put16(rg.table_bytes - 16 + 2 * g, static_cast<u16>(rvd[g] / rg.groups + 1));
      rvd[g] += 1;
      patched = true;
    }
    // Only a changed table gets a byte count, and that count is what makes BuildPage use the copy.
    // With 131072 main bytes per block, a table of 150000 bytes is split into 131072 and 18928.
    if (patched) {
      const u32 per_block = main * ppb;
      for (u32 t = 0; t < rg.table_blocks; ++t)
        m_fsTableBytes[s][e + t] = t + 1 < rg.table_blocks ? per_block : rg.table_bytes - t * per_block;
    }
    // Table blocks are taken from the end of the entries downwards, from good blocks of group 0
    // only, so the first table block gets the highest one.
    u64 x = rg.entries;
    for (u32 t = 0; t < rg.table_blocks; ++t) {
      do {
        if (x == 0) return false;
        --x;
      } while ((ent[x] & 0xFF) != 0 || !Good(s, ent[x] >> 8));
      // Below this cursor the entries may already serve as replacements for group 0, and the table
      // must not land on them.
      if (x < rvd[0]) return false;
      Place(s, e + t, ent[x] >> 8, static_cast<u32>(x));
    }
  }
  return true;
}

// Rebuilds the placement for each active socket once its bad blocks are known. A socket without a
// valid layout is failed by itself; the others go on unless FailSocket returns nonzero.
int BBMgr_MTK_RFN_V310::BadBlocksReadNotify() {
  // Block 0 may be bad: boot image 0 then takes the next good block.
  const int r = CheckBadBlockLists(false);
  if (r) return r;
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < 4; ++s) {
    if (!(active & (1u << s))) continue;
    std::memset(m_badFlag[s], 0, m_dev_blocks);
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_img_blocks);
    std::memset(m_dwBlockIdx[s], 0xFF, sizeof(u32) * m_img_blocks);
    std::memset(m_fsTableBytes[s], 0, sizeof(u32) * m_img_blocks);
    for (u32 k = 0; k < ListedCount(s); ++k)
      if (ListedBlock(s, k) < m_dev_blocks) m_badFlag[s][ListedBlock(s, k)] = 1;
    // The re-mark block is the highest block not listed as bad: with 1024 blocks and 1023 bad, it
    // is 1022. BB_GetBadBlockInfo searches from the same end.
    u32 mark = m_dev_blocks;
    while (mark > 0 && m_badFlag[s][mark - 1]) --mark;
    bool ok = mark > 0;
    if (ok) {
      // Flagged like a bad block before the remaps run, since this block is already taken by image
      // block 0.
      m_badFlag[s][mark - 1] = 1;
      m_dwBlockMap[s][0] = mark - 1;
    }
    // Each step runs only if the one before succeeded, because CodeRemap reads the page range that
    // BootRemap stored.
    ok = ok && BootRemap(s) && CodeRemap(s) && FsRemap(s);
    if (!ok && FailNoBlocks(s)) return 1;
    u32 earlier = 0;
    // Final check that no two image blocks were given the same physical block, where one would be
    // programmed over the other. It is skipped when the layout has already failed, as the maps are
    // then empty.
    const u32 b = ok ? mtk::SharedPlacement(m_dwBlockMap[s], m_img_blocks, &earlier) : m_img_blocks;
    if (b < m_img_blocks) {
      char line[112];
      std::snprintf(line, sizeof line, "Block %d shares physical block %d with block %d, on SKT %d \n",
                    static_cast<int>(b), static_cast<int>(m_dwBlockMap[s][b]), static_cast<int>(earlier), 4 - s);
      if (FailNoBlocks(s, line)) return 1;
    }
  }
  return 0;
}

// Only reads the maps, so BadBlocksReadNotify must have run for these devices. A block that got no
// place comes back as 0xFFFFFFFF.
int BBMgr_MTK_RFN_V310::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < 4; ++s) phys[s] = kNoBlock;
  if (blk >= m_img_blocks || !m_dwBlockMap[0]) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    return 1;
  }
  for (int s = 0; s < 4; ++s) phys[s] = m_dwBlockMap[s] ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

// Forgets the previous devices' placement before new bad-block lists arrive. Each buffer is tested
// because a refused Initialize may have stopped before allocating it.
void BBMgr_MTK_RFN_V310::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (int s = 0; s < 4; ++s) {
    if (m_dwBlockMap[s]) std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_img_blocks);
    if (m_dwBlockIdx[s]) std::memset(m_dwBlockIdx[s], 0xFF, sizeof(u32) * m_img_blocks);
    if (m_page_buf[s]) std::memset(m_page_buf[s], 0xFF, m_page_sz_bytes);
    if (m_badFlag[s]) std::memset(m_badFlag[s], 0, m_dev_blocks);
  }
}

// ---- pages ---------------------------------------------------------------------------

void BBMgr_MTK_RFN_V310::PutU32(u8* p, u32 v) const {
  // On 16-bit devices the low half comes first, each half high byte first: 0x11223344 is stored as
  // 33 44 11 22, against 44 33 22 11 on 8-bit ones.
  if (m_dev_word_bits == 16)
    bo::PutBE32(p, v << 16 | v >> 16);
  else
    bo::PutLE32(p, v);
}

u32 BBMgr_MTK_RFN_V310::GetU32(const u8* p) const {
  // The exact inverse of PutU32; the checksum in BuildPage depends on the two agreeing.
  if (m_dev_word_bits == 16) {
    const u32 v = bo::GetBE32(p);
    return v << 16 | v >> 16;
  }
  return bo::GetLE32(p);
}

void BBMgr_MTK_RFN_V310::Swap16(u8* p, u32 n) const {
  for (u32 i = 0; i + 1 < n; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

// Rearranges a page from main area followed by spare into sectors that each carry 512 main bytes
// and their own 16 spare bytes. With a 2048-byte main area, sector 1 gets bytes 512 to 1023 and
// 2064 to 2079. The two buffers must not overlap.
void BBMgr_MTK_RFN_V310::ConvertFormat(const u8* src, u8* dst) const {
  const u32 raw = m_page_sz_bytes, main = m_mainarea_sz_bytes, spare = raw - main;
  std::memset(dst, 0xFF, raw);
  // Stops at the first sector that the main or spare area cannot fill; the rest of dst stays 0xFF.
  for (u32 i = 0; i < raw / kSector && 512 * (i + 1) <= main && 16 * (i + 1) <= spare; ++i) {
    std::memcpy(dst + kSector * i, src + 512 * i, 512);
    std::memcpy(dst + kSector * i + 512, src + main + 16 * i, 16);
  }
}

// Must run after ConvertFormat and after all patches, because the code is computed over the final
// sector contents. On 16-bit devices the bytes are exchanged for the calculation and then put
// back.
void BBMgr_MTK_RFN_V310::AddSectorCodes(u8* page) const {
  const bool wide = m_dev_word_bits == 16;
  if (wide) Swap16(page, m_page_sz_bytes);
  for (u32 i = 0; i < m_page_sz_bytes / kSector; ++i) {
    u8* sec = page + kSector * i;
    u8 code[7] = {};
    CalcBCH8m3ECC(4, 4160, 0, sec, code);
    std::memcpy(sec + 520, code, 6);
    // The code ends in the low half of byte 526; the high half belongs to the spare data and is
    // kept.
    sec[526] = static_cast<u8>((sec[526] & 0xF0) | (code[6] & 0x0F));
  }
  if (wide) Swap16(page, m_page_sz_bytes);
}

// Only page 0 of the re-mark block carries the pattern and the BI that a later run looks for; its
// other pages are left as 0xFF.
void BBMgr_MTK_RFN_V310::RemarkPage(u32 page, u8* out) const {
  std::memset(out, 0xFF, m_page_sz_bytes);
  if (page != 0 || m_page_sz_bytes < 514) return;
  const char* pat = m_rmarkPattern ? m_rmarkPattern.get() : REMARK_PATTERN;
  const size_t n = std::strlen(pat);
  std::memcpy(out, pat, n < kMaxPattern ? n : kMaxPattern);
  bo::PutLE16(out + BI_OFFSET[1], m_goodBi[1]);
  if (m_dev_word_bits == 16) Swap16(out, 514);
}

// Patches one socket's placement into buf, which must hold the raw image page with the spare still
// behind the main area. Returns whether the page differs by socket; on false the caller uses the
// common page.
bool BBMgr_MTK_RFN_V310::BuildPage(int s, u32 blk, u32 page, u8* buf) {
  const mtk_im::File& f = *m_im.get();
  const u32 ppb = m_pages_per_blk, main = m_mainarea_sz_bytes;
  bool gen = false;
  if (f.boot_count && f.boot[0].blocks && blk == f.boot[0].start && page == 1) {
    PutU32(buf + 12, m_brlytStart[s]);
    PutU32(buf + 16, m_brlytEnd[s]);
    // Boot image 0 holds one 20-byte record for each later boot image: image 1 has its start at 28
    // and its end at 32, image 2 at 48 and 52.
    for (u32 k = 1; k < f.boot_count; ++k) {
      PutU32(buf + 28 + 20 * (k - 1), m_bootRemap[s][k].start);
      PutU32(buf + 32 + 20 * (k - 1), m_bootRemap[s][k].end);
    }
    gen = true;
  }
  if (f.code_count && f.image[0].blocks && blk == f.image[0].start) {
    const u32 n = f.code_count;
    const bool b_last = f.image[n - 1].attr & mtk_im::kAttrBImage;
    if (page == 0) {
      PutU32(buf + 64, m_cbrStart[s]);
      gen = true;
    } else if (page == 2) {
      PutU32(buf + 20, m_cbrPrev[s]);
      PutU32(buf + 24, m_cbrStart[s]);
      PutU32(buf + 28, m_cbrEnd[s]);
      // A last B-Image is left out of this list, as is the U-Image; both are recorded on page 3
      // instead.
      const u32 listed = b_last ? n - 1 : n;
      for (u32 u = 1; u < listed; ++u)
        if (!(f.image[u].attr & mtk_im::kAttrUImage)) {
          PutU32(buf + 16 * u + 36, m_codeRemap[s][u].start);
          PutU32(buf + 16 * u + 40, m_codeRemap[s][u].end);
        }
      gen = true;
    } else if (page == 3) {
      std::memset(buf + 128, 0xFF, 16);
      if (f.u_image >= 0) {
        const Remap& m = m_codeRemap[s][f.u_image];
        // The remap ranges are in pages, while this page counts in blocks, hence the divisions.
        PutU32(buf + 128, m.start / ppb);
        PutU32(buf + 132, m.last / ppb);
      }
      if (b_last) {
        const Remap& m = m_codeRemap[s][n - 1];
        PutU32(buf + 136, m.start / ppb);
        PutU32(buf + 140, m.last / ppb);
      }
      for (u32 j = 0; j < 20; ++j) {
        const u32 u = j + 1;
        if (u >= n || (f.image[u].attr & (mtk_im::kAttrUImage | mtk_im::kAttrBImage))) continue;
        // The 12-byte records run around the U-Image and B-Image fields at 128 to 143: the first
        // ten fill 8 to 127, and the eleventh starts at 144.
        u8* e = buf + (j < 10 ? 8 + 12 * j : 144 + 12 * (j - 10));
        const Remap& m = m_codeRemap[s][u];
        PutU32(e, m.start / ppb);
        PutU32(e + 4, m.last / ppb);
        PutU32(e + 8, f.image[u].reserved ? m.start / ppb + f.image[u].reserved - 1 : m.last / ppb);
      }
      // The sum covers bytes 0 to 267, so it has to come after every other write to this page. It
      // wraps modulo 2 to the 32nd.
      u32 sum = 0;
      for (u32 w = 0; w < 67; ++w) sum += GetU32(buf + 4 * w);
      PutU32(buf + 268, sum);
      gen = true;
    }
  }
  for (u32 u = 1; u < f.code_count; ++u) {
    const mtk_im::Record& r = f.image[u];
    // The first block of such an image holds the list positions of the blocks that follow it.
    if (!(r.attr & (mtk_im::kAttrBlockAddr | mtk_im::kAttrFirstLast)) || r.start != blk) continue;
    const bool from1 = r.attr & mtk_im::kAttrPage1;
    bool this_gen = false;
    if (!from1 || page > 0) {
      // A page holds one 32-bit entry per 4 main bytes, 512 for a 2048-byte main area. When the
      // list begins on page 1, that page holds entries 0 to 511 and page 2 goes on from 512.
      const u64 e = main / 4, pp = from1 ? page - 1 : page;
      const u64 lo = e * pp, hi = e * (pp + 1) < r.blocks ? e * (pp + 1) : r.blocks;
      for (u64 k = lo; k < hi; ++k) {
        const u64 b = u64{r.start} + 1 + k;
        PutU32(buf + 4 * (k - lo), b < m_img_blocks ? m_dwBlockIdx[s][b] : kNoBlock);
        this_gen = true;
      }
    }
    gen = this_gen;
  }
  const u32 tb = m_fsTableBytes[s][blk];
  // Nonzero only where FsRemap changed the table. 18928 bytes at 2048 per page replace the first
  // 10 pages of the block.
  if (tb && page < (tb + main - 1) / main) {
    bool found = false;
    for (u32 ri = 0; ri < f.region_count && !found; ++ri) {
      const mtk_im::Region& rg = f.region[ri];
      const mtk_im::Record& im = f.image[rg.image];
      const u32 t0 = rg.first + rg.w0;
      if (!(im.start < blk && blk < im.start + im.blocks) || blk < t0 || blk >= t0 + rg.table_blocks) continue;
      // Page number within the whole table: with 64 pages per block, page 3 of the second table
      // block is copy page 67.
      const u64 cp = u64{blk - t0} * ppb + page;
      if (cp < (rg.table_bytes + main - 1) / main) {
        std::memcpy(buf, m_fsTablePages[s].get() + (u64{m_fsCopyAt[ri]} + cp) * m_page_sz_bytes, m_page_sz_bytes);
        found = gen = true;
      }
    }
    if (!found) SchemeRaise(bbm_err::kParameter, __LINE__, "Algo logic error!.\n");
  }
  return gen;
}

// Returns pointers into buffers owned by the scheme, valid until the next call rewrites them.
// Sockets share the common page unless BuildPage changed something for at least one of them.
int BBMgr_MTK_RFN_V310::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // A pseudo window is served from m_lastOut, the pointers left by the preceding ordinary call, so
  // this branch must come before they are cleared.
  if (pseudo_window::Is(info)) {
    mode = DATA_MODE_PER_DUT;
    pseudo_window::Fill(info, m_lastOut, m_page_sz_bytes);
    for (int s = 0; s < 4; ++s) data[s] = m_lastOut[s];
    return result;
  }
  for (int s = 0; s < 4; ++s) m_lastOut[s] = nullptr;
  mode = DATA_MODE_COMMON;
  const u8* src = data[0];
  if (!src || m_refusal || !m_scratch_page || !m_common_page || blk >= m_img_blocks) return result;
  const u32 raw = m_page_sz_bytes;
  if (blk == 0) {
    RemarkPage(page, m_common_page);
    for (int s = 0; s < 4; ++s) data[s] = m_common_page;
    return result;
  }
  bool any = false;
  bool gen[4] = {};
  for (int s = 0; s < 4; ++s) {
    // Each socket starts again from the untouched image page; otherwise one socket's positions
    // would show up in the next one's page.
    std::memcpy(m_scratch_page, src, raw);
    gen[s] = BuildPage(s, blk, page, m_scratch_page);
    if (!gen[s]) continue;
    // Patching comes first, then the sector layout, then the codes, since BuildPage's offsets are
    // those of the image layout and the codes cover the result.
    ConvertFormat(m_scratch_page, m_page_buf[s]);
    AddSectorCodes(m_page_buf[s]);
    any = true;
  }
  ConvertFormat(src, m_common_page);
  for (int s = 0; s < 4; ++s) data[s] = gen[s] ? m_page_buf[s].get() : m_common_page.get();
  if (any) {
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < 4; ++s) m_lastOut[s] = data[s];
  }
  return result;
}

// ---- recognition of programmed devices ----------------------------------------------------

int BBMgr_MTK_RFN_V310::BB_MarkQueryPage(int q, int, int& page, u16* expect, u16* mask) {
  // Two queries per page: the even one is the erased check and the odd one the re-mark check.
  // Query 3 is the re-mark check on page 1.
  page = q / 2;
  const int k = q % 2 ? 1 : 0;
  const u32 at = static_cast<u32>(BI_OFFSET[k]);
  if (m_page_sz_bytes < at + 2) return 1;
  if (m_dev_word_bits != 8 && m_dev_word_bits != 16) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Unsupported data width");
    return 1;
  }
  // The erased check compares the whole page with 0xFF and the factory mark
  // with 0, so a bad block that was never programmed shows by its mark alone;
  // the re-mark check compares the BI only.
  const u32 words = m_page_sz_bytes / m_dev_word_size;
  const u32 mark = m_page_size + m_bad_blk_mark_offset;
  // A zero mask bit means compare. On 8-bit devices only the low byte of each word carries data,
  // so the high byte is masked out.
  const u16 compared = m_dev_word_bits == 8 ? 0xFF00 : 0;
  for (u32 w = 0; w < words; ++w) {
    expect[w] = w == mark ? 0 : m_dev_word_bits == 8 ? 0xFF : 0xFFFF;
    mask[w] = k == 0 ? compared : 0xFFFF;
  }
  if (m_dev_word_bits == 8) {
    // Each byte has its own word on 8-bit devices: a BI of 0x1234 is expected as 0x34 and then
    // 0x12.
    expect[at] = m_goodBi[k] & 0xFF;
    expect[at + 1] = m_goodBi[k] >> 8;
    mask[at] = mask[at + 1] = compared;
  } else {
    expect[at / 2] = m_goodBi[k];
    mask[at / 2] = compared;
  }
  return 1;
}

// Each result word has one bit per socket, and a clear bit means the word matched what
// BB_MarkQueryPage expected.
u32 BBMgr_MTK_RFN_V310::BB_MarkAnalyzePageResult(int q, int blk, u16* result) {
  if (blk < 0 || static_cast<u32>(blk) >= m_dev_blocks || !m_biCompare[0] || !m_biCompare[1] ||
      !m_unprogrammedBad) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Parament Error");
    return 0;
  }
  const int k = q % 2 ? 1 : 0;
  const u32 at = static_cast<u32>(BI_OFFSET[k]);
  u32 r = 0;
  if (m_dev_word_bits == 8)
    r = result[at] & result[at + 1];
  else if (m_dev_word_bits == 16)
    r = result[at / 2];
  else
    SchemeRaise(bbm_err::kParameter, __LINE__, "Unsupported data width");
  m_biCompare[k][blk] = static_cast<u8>(r);
  if (k == 0 && (m_dev_word_bits == 8 || m_dev_word_bits == 16)) {
    const u32 words = m_page_sz_bytes / m_dev_word_size;
    const u32 mark = m_page_size + m_bad_blk_mark_offset;
    u32 other = 0;
    // Collects the sockets that differ anywhere outside the factory mark.
    for (u32 w = 0; w < words; ++w)
      if (w != mark) other |= result[w];
    const u32 marked = mark < words ? ~result[mark] & ActiveDUTMask() : 0;
    // A socket counts only if its mark read 0 and everything else read erased. With sockets 0x3
    // active, 0x2 at the mark and 0 elsewhere, the result is 0x1.
    m_unprogrammedBad[blk] = static_cast<u8>(marked & ~other & 0xF);
  }
  return r;
}

// Decides whether the devices were programmed before. Returns true and fills map, one bit per
// socket with set meaning bad, only when all active sockets carry a re-mark block; otherwise map
// is left untouched.
bool BBMgr_MTK_RFN_V310::BB_GetBadBlockInfo(unsigned char* map) {
  if (!m_biCompare[0] || !m_biCompare[1] || !m_unprogrammedBad) return false;
  u8 virgin = 0, marked = 0, active = 0;
  for (int i = 0; i < 4; ++i) {
    if (m_flashapi_p->SocketStateGet(static_cast<u16>(4 - i)) != 1) continue;
    active |= static_cast<u8>(1u << i);
    const u8 bit = static_cast<u8>(1u << i);
    bool decided = false;
    // Searches from the top down because the re-mark block is the highest usable one. The first
    // block that matches either check settles the socket.
    for (u32 b = m_dev_blocks; b-- > 0;) {
      // A bad block above the re-mark block reads erased too.
      if (m_unprogrammedBad[b] & bit) continue;
      if (!(m_biCompare[0][b] & bit)) {
        virgin |= bit;
        decided = true;
        break;
      }
      if (!(m_biCompare[1][b] & bit)) {
        // The re-mark block is itself good, so its bit is cleared to keep it off the bad-block map
        // built below.
        m_biCompare[0][b] &= static_cast<u8>(~bit);
        marked |= bit;
        decided = true;
        break;
      }
    }
    if (!decided) {
      char msg[128];
      std::snprintf(msg, sizeof msg,
                    "BBMgr_MTK_RFN_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket %d\n", 4 - i);
      m_flashapi_p->EvtLogWrite(msg);
    }
  }
  if (active && marked == active) {
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = static_cast<u8>(m_biCompare[0][b] | m_unprogrammedBad[b]);
    return true;
  }
  // A mix of fresh and programmed devices cannot share one run, so the programmed sockets are
  // failed and the fresh ones go on.
  if (virgin && marked) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "BYTE %d will to disable re-program ones\n", marked);
    FailSockets(marked, msg, 0, 1, static_cast<AlgorithmTypes::DEV_OP_E>(3));
  }
  return false;
}

// A region's header blocks: read by the scheme, no table places them.
bool BBMgr_MTK_RFN_V310::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  const mtk_im::File* f = m_im.get();
  // Without a parsed and accepted image there are no regions to report.
  if (m_refusal || !f) return false;
  u32 n = 0;
  for (u32 r = 0; r < f->region_count && r < mtk_im::kMaxRegions; ++r) {
    const mtk_im::Region& g = f->region[r];
    // Regions without header blocks do not count towards k. With w0 of 0, 1 and 2, k = 0 gives the
    // second region, k = 1 the third, and k = 2 returns false.
    if (!g.w0 || n++ != k) continue;
    *out = {g.first, g.w0, 0, m_pages_per_blk, "a region's header blocks: read by the scheme, not programmed"};
    return true;
  }
  return false;
}
