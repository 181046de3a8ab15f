/*
 * Reads the layout tables of an IM file through a caller's read function and checks them against
 * the device geometry. Parse goes from the header to the boot and image records, the list of
 * physical blocks and the file-system regions, and checks sizes and indexes before later steps
 * rely on them. Lists go into the caller's storage, everything else into File; the result is null
 * or an error text. InRange tests the limits again on a File already filled, without reading the
 * image.
 */
#include "bbm/mediatek/MTKImFile.h"

#include "ByteOrder.h"

namespace mtk_im {
namespace {

struct In {
  Reader read;
  void* ctx;
  const Geometry& g;
  u64 image_bytes() const { return u64{g.img_blocks} * g.pages * g.raw_bytes; }
  u64 block_offset(u32 blk) const { return u64{blk} * g.pages * g.raw_bytes; }

  // Main-area bytes from a raw offset: a read that reaches the end of a page's
  // main area goes on at the next page's main area.
  bool Main(u64 at, u32 n, u8* out) const {
    // With 2048 main and 2112 raw bytes, a read of 32 bytes at 2040 takes 8, skips the spare area
    // to 2112 and takes the other 24 there. On failure, out may already hold the first part.
    while (n) {
      const u64 in_page = at % g.raw_bytes;
      if (in_page >= g.main_bytes) {
        at += g.raw_bytes - in_page;
        continue;
      }
      const u32 take = static_cast<u32>(n < g.main_bytes - in_page ? n : g.main_bytes - in_page);
      if (at + take > image_bytes()) return false;
      if (!read(ctx, at, take, out)) return false;
      at += take;
      out += take;
      n -= take;
    }
    return true;
  }
  // Main-area position k bytes on from raw offset at (same skipping rule).
  u64 Advance(u64 at, u64 k) const {
    // With the same sizes, 16 bytes on from 2040 is offset 2056 in main bytes, so page 1, byte 8,
    // raw 2120. A start inside a spare area counts as the end of that page's main area.
    const u64 in_page = at % g.raw_bytes;
    u64 page = at / g.raw_bytes;
    u64 off = in_page < g.main_bytes ? in_page : g.main_bytes;
    off += k;
    page += off / g.main_bytes;
    return page * g.raw_bytes + off % g.main_bytes;
  }
  bool U32(u64 at, u32* v) const {
    u8 b[4];
    if (!Main(at, 4, b)) return false;
    *v = bo::GetLE32(b);
    return true;
  }
};

bool Overlap(const Record& a, const Record& b) {
  // Ends are exclusive, so blocks 10 to 14 and a record starting at 15 do not overlap. The sums
  // are 64-bit so that large starts cannot wrap.
  return a.blocks && b.blocks && u64{a.start} < u64{b.start} + b.blocks && u64{b.start} < u64{a.start} + a.blocks;
}

const char kError[] = "IM File Error.\n";
const char kDummy[] = "DummyBlk shouldn't be programmed!";

// Blocks of a record inside the image and the programmable area, off block 0.
const char* CheckRecord(const Record& r, const Geometry& g) {
  // An empty record passes before its start is looked at, so a zero start is accepted there.
  if (!r.blocks) return nullptr;
  if (r.start == 0) return kDummy;
  const u64 end = u64{r.start} + r.blocks;
  if (end > g.img_blocks || end > g.prog_blocks) return kError;
  return nullptr;
}

bool ReadRecords(const In& in, u64 at, u32 count, Record* out) {
  for (u32 i = 0; i < count; ++i) {
    u8 b[kRecordBytes];
    if (!in.Main(in.Advance(at, u64{i} * kRecordBytes), kRecordBytes, b)) return false;
    out[i] = {bo::GetLE32(b), bo::GetLE32(b + 4), bo::GetLE32(b + 8), bo::GetLE32(b + 12)};
  }
  return true;
}

// Walks the regions of one image, which lie back to back: each header gives the span that leads to
// the next header. With w0 = 1, a table of 200000 bytes in blocks of 131072 main bytes (2 blocks)
// and 100 data blocks, the next header is 103 blocks on.
const char* ParseRegions(const In& in, const Geometry& g, Storage st, File* f, u32 image) {
  const Record& r = f->image[image];
  const u64 end = u64{r.start} + r.blocks;
  const u64 block_main = u64{g.main_bytes} * g.pages;
  u64 e = r.start;
  while (e < end) {
    if (f->region_count >= kMaxRegions) return kError;
    u8 h[kHeaderBytes];
    const u64 at = in.block_offset(static_cast<u32>(e));
    if (!in.Main(at, kHeaderBytes, h)) return kError;
    Region& rg = f->region[f->region_count];
    rg = {static_cast<u32>(e), bo::GetLE32(h), bo::GetLE32(h + 4), bo::GetLE32(h + 8), bo::GetLE32(h + 12),
          bo::GetLE32(h + 20), bo::GetLE32(h + 28), 0, f->entry_count, image};
    if (rg.groups < 1 || rg.groups > kMaxGroups) return kError;
    if (rg.entries == 0 || rg.rvd_start >= rg.entries) return kError;
    // Written as a subtraction so it cannot overflow; entry_count stays within cap because each
    // region passed this same test.
    if (rg.entries > st.cap - f->entry_count) return kError;
    if (rg.table_bytes < kMinTableBytes) return kError;
    // Data block k uses entry k and table bytes 2k, 2k + 1.
    if (rg.data > rg.entries || u64{rg.data} * 2 > rg.table_bytes) return kError;
    const u64 t = (u64{rg.table_bytes} + block_main - 1) / block_main;
    const u64 span = u64{rg.w0} + t + rg.data;
    if (e + span > end) return kError;
    rg.table_blocks = static_cast<u32>(t);
    // The header and its entries lie inside the region.
    const u64 entry_bytes = kHeaderBytes + u64{rg.entries} * 4;
    if (entry_bytes > span * block_main) return kError;
    for (u32 k = 0; k < rg.entries; ++k) {
      u32 v = 0;
      if (!in.U32(in.Advance(at, kHeaderBytes + u64{k} * 4), &v)) return kError;
      // An entry packs the group into the low byte and a block number above it: 0x00012302 is
      // group 2, block 0x123. Both are checked here because the entry is stored as it is.
      if ((v & 0xFFu) >= rg.groups || (v >> 8) >= g.dev_blocks) return kError;
      st.entries[f->entry_count + k] = v;
    }
    // Counted only after the whole region has passed; the next region's entries start at the new
    // entry_count.
    f->entry_count += rg.entries;
    ++f->region_count;
    e += span;
  }
  return nullptr;
}

}  // namespace

// The caller owns the arrays in st, and both must hold st.cap values. After an error f and the
// arrays may be partly filled, so they are meaningful only when null is returned.
const char* Parse(Reader read, void* ctx, const Geometry& g, Storage st, File* f) {
  *f = File{};
  f->u_image = -1;
  if (!read || !st.list || !st.entries || g.main_bytes == 0 || g.pages == 0 || g.raw_bytes < g.main_bytes)
    return kError;
  In in{read, ctx, g};
  u8 h[kHeaderBytes];
  if (!in.Main(0, kHeaderBytes, h)) return kError;
  f->page_size = bo::GetLE16(h);
  f->block_size = bo::GetLE16(h + 2);
  f->io_width = h[8];
  f->feature_set = h[9] | h[10] << 8 | static_cast<u32>(h[11]) << 16;
  f->fdm_ver = bo::GetLE16(h + 12);
  f->ecc_ver = bo::GetLE16(h + 14);
  f->imex_ver = bo::GetLE32(h + 16);
  // Other versions only leave a note and parsing goes on, while a geometry mismatch below ends it.
  // The block size is in units of 1024 bytes: 64 pages of 2048 give 128.
  if (f->feature_set != 0 || f->fdm_ver != 0x500 || f->ecc_ver != 3 || f->imex_ver != 1) f->notes |= kNotSupported;
  if (f->page_size != g.main_bytes || f->block_size != u64{g.main_bytes} * g.pages / 1024 ||
      f->io_width != g.bus_bits)
    return "IM File is unmatch with device";
  const u32 boot_at = bo::GetLE32(h + 32), image_at = bo::GetLE32(h + 36), list_at = bo::GetLE32(h + 40);
  f->boot_count = bo::GetLE16(h + 44);
  f->image_count = bo::GetLE16(h + 46);
  if (f->boot_count > kMaxBoot || f->image_count > kMaxImages) return kError;
  if (!ReadRecords(in, boot_at, f->boot_count, f->boot) || !ReadRecords(in, image_at, f->image_count, f->image))
    return kError;
  // The list of physical blocks.
  if (!in.U32(list_at, &f->list_size) || f->list_size > st.cap || f->list_size > g.dev_blocks) return kError;
  // The values follow the 4-byte count. Its size was limited by the storage and the device before
  // this loop writes to st.list.
  for (u32 k = 0; k < f->list_size; ++k) {
    u32 v = 0;
    if (!in.U32(in.Advance(list_at, 4 + u64{k} * 4), &v) || v >= g.dev_blocks) return kError;
    st.list[k] = v;
  }
  // The first image with kAttrFs splits the list; those after it count as file system whatever
  // their own attributes. With five images and the flag first at index 3, there are 3 code and 2
  // file-system images.
  f->code_count = f->image_count;
  for (u32 i = 0; i < f->image_count; ++i)
    if (f->image[i].attr & kAttrFs) {
      f->code_count = i;
      break;
    }
  f->fs_count = f->image_count - f->code_count;
  // Records inside the image and apart from each other.
  for (u32 i = 0; i < f->boot_count + f->image_count; ++i) {
    const Record& a = i < f->boot_count ? f->boot[i] : f->image[i - f->boot_count];
    if (const char* why = CheckRecord(a, g)) return why;
    for (u32 j = 0; j < i; ++j) {
      const Record& b = j < f->boot_count ? f->boot[j] : f->image[j - f->boot_count];
      if (Overlap(a, b)) return kError;
    }
  }
  if (f->code_count > 0) {
    const u32 n = f->code_count;
    for (u32 u = 0; u < n; ++u) {
      const u32 a = f->image[u].attr;
      if ((a & kAttrBImage) && u != n - 1) f->notes |= kBImageNotLast;
      if (a & kAttrUImage) {
        // u_image stays -1 unless the last code image has kAttrBImage; otherwise only a note is
        // left.
        if (f->image[n - 1].attr & kAttrBImage)
          f->u_image = static_cast<int>(u);
        else
          f->notes |= kUImageNotLast;
      }
    }
    Record& c = f->image[0];
    if (c.blocks == 0 || !in.U32(in.block_offset(c.start) + 20, &f->normal_cbr) || f->normal_cbr == 0)
      return "Invalid mImage[0] blocks";
    // Its normal blocks and their alternates stay inside its own blocks.
    if (u64{f->normal_cbr} * 2 > c.blocks) return "Invalid mImage[0] blocks";
    // The full extent moves to reserved and blocks shrinks to the part in use: 32 blocks with
    // normal_cbr 10 become reserved 32 and blocks 20.
    c.reserved = c.blocks;
    c.blocks = 2 * f->normal_cbr;
  }
  for (u32 i = f->code_count; i < f->image_count; ++i)
    if (const char* why = ParseRegions(in, g, st, f, i)) return why;
  return nullptr;
}

// The counts are checked first because the loops below index the fixed arrays and the storage with
// them. A u_image of -1 passes.
bool InRange(const File& f, const Geometry& g, const Storage& st) {
  if (f.boot_count > kMaxBoot || f.image_count > kMaxImages || f.code_count > f.image_count ||
      f.list_size > st.cap || f.list_size > g.dev_blocks || f.region_count > kMaxRegions ||
      f.entry_count > st.cap || f.u_image >= static_cast<int>(f.code_count))
    return false;
  for (u32 k = 0; k < f.list_size; ++k)
    if (st.list[k] >= g.dev_blocks) return false;
  auto inside = [&](const Record& r) {
    return !r.blocks || (r.start > 0 && u64{r.start} + r.blocks <= g.img_blocks && u64{r.start} + r.blocks <= g.prog_blocks);
  };
  for (u32 i = 0; i < f.boot_count; ++i)
    if (!inside(f.boot[i])) return false;
  for (u32 i = 0; i < f.image_count; ++i)
    if (!inside(f.image[i])) return false;
  if (f.code_count && (f.image[0].blocks == 0 || f.image[0].blocks > f.image[0].reserved)) return false;
  const u64 block_main = u64{g.main_bytes} * g.pages;
  for (u32 i = 0; i < f.region_count; ++i) {
    const Region& r = f.region[i];
    if (r.image < f.code_count || r.image >= f.image_count) return false;
    const Record& im = f.image[r.image];
    if (r.groups < 1 || r.groups > kMaxGroups || r.rvd_start >= r.entries || r.table_bytes < kMinTableBytes ||
        r.data > r.entries || u64{r.data} * 2 > r.table_bytes)
      return false;
    // The table blocks must hold table_bytes, and the whole region must lie inside its image.
    if (u64{r.table_blocks} * block_main < r.table_bytes) return false;
    if (r.first < im.start || u64{r.first} + r.w0 + r.table_blocks + r.data > u64{im.start} + im.blocks) return false;
    // Must come before the loop, which reads st.entries up to this sum.
    if (u64{r.entry_at} + r.entries > f.entry_count) return false;
    for (u32 k = 0; k < r.entries; ++k) {
      const u32 v = st.entries[r.entry_at + k];
      if ((v & 0xFFu) >= r.groups || (v >> 8) >= g.dev_blocks) return false;
    }
  }
  return true;
}

}  // namespace mtk_im
