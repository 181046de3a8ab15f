/*
 * Plays the programming engine around a bad-block scheme, with a host and a device held in memory.
 * The scheme is built by Construct and prepared by Initialize; PowerUp then scans for bad blocks
 * and reports them to it, and Program, Verify and Read move pages through its translation and page
 * callbacks. bad_map_ carries the scan's result, one byte a block with bit d for DUT d, while
 * first_map_ keeps it as it stood before the scheme's own mark-bad lists were added. PowerUp arms
 * duties that the next Program carries out once, ahead of its own blocks.
 */
#include "SchemeKit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KitBoard.h"
#include "LM_Phapi.h"

using namespace AlgorithmTypes;

namespace schemekit {

// The query hands the id back in the pointer's own value, so it is cast and not dereferenced.
// Empty slots and entries that refuse the query are left out.
std::vector<u32> RegisteredIds() {
  std::vector<u32> ids;
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    void* v = nullptr;
    if (BadBlockMgr::BBQ_Ptrs[i] && BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_UNIQUE_ID, &v))
      ids.push_back(static_cast<u32>(reinterpret_cast<uintptr_t>(v)));
  }
  return ids;
}

// An id with no registered scheme, or a scheme that gives no name, yields an empty string.
std::string RegisteredName(u32 id) {
  BadBlockMgr::BBQueryFunc fn = nullptr;
  const char* name = nullptr;
  if (!BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(id), &fn) || !BadBlockMgr::BBSchemeGetName(fn, &name))
    return "";
  return name;
}

// ---- geometry ---------------------------------------------------------------------

Geometry Geometry::MT29C4G48() { return {2048, 64, 4096, 224, 8, 2048, 40}; }
Geometry Geometry::SmallPage() { return {2048, 64, 2048, 64, 8, 2048, 40}; }

// Main and spare sizes go to the scheme in bus words, not bytes: with two-byte words, 4096 main
// bytes are passed as 2048.
BadBlockMgr::BB_SCHEME_PARAMS Geometry::Params(FlashProgAPI* host) const {
  BadBlockMgr::BB_SCHEME_PARAMS p{};
  p.dev_blocks = blocks;
  p.img_blocks = img_blocks;
  p.pages_per_blk = pages;
  p.blk_bad_max = blk_bad_max;
  p.page_size = main_bytes / WordBytes();
  p.spare_sz = spare_bytes / WordBytes();
  p.flashapi_p = host;
  p.dev_word_bits = static_cast<unsigned char>(bus_bits);
  return p;
}

// ---- host --------------------------------------------------------------------------

KitHost::KitHost() {
  SetBoard(KitBoardLink());
  KitBoardAttach(this);
  LM_Phapi::LMRegisterAPI(this);
}

// The global host pointer is cleared only if it still names this host, so destroying an older host
// leaves a newer registration in place.
KitHost::~KitHost() {
  KitBoardDetach(this);
  if (LM_Phapi::m_flashapi_p == this) LM_Phapi::m_flashapi_p = nullptr;
}

// The base runs even when the answer is forced, so its handling of the failure still takes place;
// a fail_answer_ of zero or more replaces just the returned value.
bool KitHost::SocketFailReport(DEV_OP_E op, u8 dut_mask, u32 address, u16 data) {
  const bool still_active = SimHost::SocketFailReport(op, dut_mask, address, data);
  return fail_answer_ < 0 ? still_active : fail_answer_ != 0;
}

// Shortens long requests so that callers can be shown a short read: with a limit of 100, a request
// for 4096 bytes asks the base for 100. A negative limit turns this off.
u32 KitHost::ImageBufGet(u32 image_offset, void** dest, u32 length) {
  if (image_read_limit_ >= 0 && length > static_cast<u64>(image_read_limit_))
    length = static_cast<u32>(image_read_limit_);
  return SimHost::ImageBufGet(image_offset, dest, length);
}

std::vector<simhost::ErrorRecord> KitHost::ErrorsWith(u32 code) const {
  std::vector<simhost::ErrorRecord> out;
  for (const auto& e : Errors())
    if (e.code == code) out.push_back(e);
  return out;
}

// ---- device ------------------------------------------------------------------------

MemDevice::MemDevice(const Geometry& g) : g_(g), bad_(4), pages_(4) {}

// Changes the bad list alone and leaves page bytes as they are. A scheme that looks for marks in
// the pages sees nothing of this; Scan uses the list when no scheme has filled the map.
void MemDevice::SetBad(int dut, u32 blk, bool bad) {
  if (bad)
    bad_[dut].insert(blk);
  else
    bad_[dut].erase(blk);
}

bool MemDevice::IsBad(int dut, u32 blk) const { return bad_[dut].count(blk) != 0; }

// Breaches are recorded and do not stop the test: a write outside the device is dropped, one that
// is too long is cut to a raw page, and a repeated one is still merged into the page.
void MemDevice::Program(int dut, u32 blk, u32 page, const u8* data, u32 bytes) {
  const auto where = [&] {
    return "DUT" + std::to_string(dut) + " block " + std::to_string(blk) + " page " + std::to_string(page);
  };
  if (blk >= g_.blocks || page >= g_.pages) {
    Breach("program outside the device: " + where());
    return;
  }
  if (bytes > g_.RawPageBytes()) {
    Breach("program longer than a page: " + where());
    bytes = g_.RawPageBytes();
  }
  // The count rises before the all-ones shortcut below, so a page programmed with nothing but 0xFF
  // counts as programmed although it holds no bytes.
  PageData& p = pages_[dut][Key(blk, page)];
  if (++p.programs > 1) Breach("page programmed twice: " + where());
  if (p.bytes.empty()) {
    // An erased page programmed with all ones stays erased and holds no
    // bytes: a job over every block of the device costs no page memory.
    u32 k = 0;
    while (k < bytes && data[k] == 0xFF) ++k;
    if (k == bytes) return;
    // The whole raw page starts erased, so a write shorter than the page leaves its tail at 0xFF.
    p.bytes.assign(g_.RawPageBytes(), 0xFF);
  }
  // A word at a time: the sanitizer builds check each access, not each byte.
  u8* dst = p.bytes.data();
  u32 i = 0;
  for (; i + 8 <= bytes; i += 8) {
    u64 a, b;
    std::memcpy(&a, dst + i, 8);
    std::memcpy(&b, data + i, 8);
    // Programming can clear bits but not set them, hence the AND: 0x3C written over 0xF0 leaves
    // 0x30.
    a &= b;
    std::memcpy(dst + i, &a, 8);
  }
  for (; i < bytes; ++i) dst[i] &= data[i];
}

// Keys hold the block in the upper 32 bits, so the range from (blk, 0) up to (blk + 1, 0) is
// exactly this block's pages. Their program counts go with them, so they can be programmed again
// without a breach; the bad list is untouched.
void MemDevice::Erase(int dut, u32 blk) {
  auto& m = pages_[dut];
  m.erase(m.lower_bound(Key(blk, 0)), m.lower_bound(Key(blk + 1, 0)));
}

std::vector<u8> MemDevice::Page(int dut, u32 blk, u32 page) const {
  const u8* p = PageBytes(dut, blk, page);
  return p ? std::vector<u8>(p, p + g_.RawPageBytes()) : std::vector<u8>(g_.RawPageBytes(), 0xFF);
}

// Null means the page reads as erased, whether it was never programmed or was programmed with all
// ones; ProgramCount tells the two apart.
const u8* MemDevice::PageBytes(int dut, u32 blk, u32 page) const {
  const auto it = pages_[dut].find(Key(blk, page));
  return it == pages_[dut].end() || it->second.bytes.empty() ? nullptr : it->second.bytes.data();
}

bool MemDevice::IsProgrammed(int dut, u32 blk, u32 page) const { return ProgramCount(dut, blk, page) != 0; }

u32 MemDevice::ProgramCount(int dut, u32 blk, u32 page) const {
  const auto it = pages_[dut].find(Key(blk, page));
  return it == pages_[dut].end() ? 0 : it->second.programs;
}

// Pages are visited in key order, so a block's pages are adjacent and comparing with the last
// entry is enough to list each block once, ascending.
std::vector<u32> MemDevice::ProgrammedBlocks(int dut) const {
  std::vector<u32> out;
  for (const auto& kv : pages_[dut]) {
    const u32 blk = static_cast<u32>(kv.first >> 32);
    if (out.empty() || out.back() != blk) out.push_back(blk);
  }
  return out;
}

// ---- driver ------------------------------------------------------------------------

SchemeDriver::SchemeDriver(KitHost& host, const Geometry& g) : host_(host), g_(g), device_(g) {}

SchemeDriver::~SchemeDriver() { Destroy(); }

// The id travels through the host setting, since the overload called here passes none to the
// scheme factory.
BadBlockMgr* SchemeDriver::Construct(u32 id) {
  host_.SetValue("Bad block handling type", id);
  return Construct();
}

// Any earlier scheme is destroyed first, so this can be called repeatedly. The reserve is taken
// before the scheme is built, so the scheme's own allocations are made with that memory already in
// use.
BadBlockMgr* SchemeDriver::Construct() {
  Destroy();
  if (reserve_bytes_) reserve_ = LM_Phapi::AlignedBufGet(reserve_bytes_);
  BadBlockMgr::GetAllBBSchemes();
  BadBlockMgr::BB_SCHEME_PARAMS params = g_.Params(&host_);
  scheme_ = BadBlockMgr::Construct(&params, nullptr);
  return scheme_;
}

// Must follow Construct and come before PowerUp; without a scheme it does nothing.
void SchemeDriver::Initialize() {
  if (!scheme_) return;
  const u32 off = scheme_->GetBadBlockMarkOffset();
  // Only the low byte is kept, so 0x105 gives 5; a zero answer leaves the earlier offset standing.
  if (off) mark_offset_ = off & 0xFF;
  scheme_->Initialize();
  scheme_->NewImageDataNotify();
  u32 detection = 0;
  if (host_.SFValueGet("bad block detection", &detection) && detection) scheme_->BB_QueryStyle();
  scheme_->BBMDisturbBlankCheck();
  // Five entries are spare; FirstProgramDuties grows the vector if the scheme later names more
  // pre-program blocks.
  preprog_flags_.assign(scheme_->GetNumBlocksPreProg() + 5, false);
}

// Starts from the identity and asks the scheme only for blocks below its program or read count, so
// a block beyond both maps to itself on all four sockets.
void SchemeDriver::Translate(u32 blk, u32 phys[4]) {
  for (int i = 0; i < 4; ++i) phys[i] = blk;
  if (blk < scheme_->NumBlocksProgGet() || blk < scheme_->NumBlocksReadGet()) scheme_->BlockNumTranslate(blk, phys);
}

// Fills bad_map_ by one of two routes. With detection on, a scheme of table or page-check style is
// fed device pages and then asked for the map; otherwise, or if it declines and detection is not
// 1, the device's bad list is used.
void SchemeDriver::Scan() {
  bad_map_.assign(g_.blocks, 0);
  const u16 active = ActiveMask();
  scheme_->BB_InitialHandleBBMark();
  u32 detection = 0;
  host_.SFValueGet("bad block detection", &detection);
  bool scheme_filled = false;
  if (detection) {
    const int style = scheme_->BB_QueryStyle();
    const u32 words = g_.RawPageBytes() / g_.WordBytes();
    // One bus word of the device page as the engine's read gives it.
    const std::vector<u8> erased(g_.RawPageBytes(), 0xFF);
    auto page_at = [&](int d, u32 blk, u32 page) {
      const u8* p = device_.PageBytes(d, blk, page);
      return p ? p : erased.data();
    };
    // On a two-byte bus the first byte is the high half: bytes 0x12, 0x34 give 0x1234.
    auto word_at = [&](const u8* page, u32 k) -> u16 {
      if (g_.WordBytes() == 1) return page[k];
      return static_cast<u16>((page[2 * k] << 8) | page[2 * k + 1]);
    };
    if (style == BadBlockMgr::BBMARK_TABLE) {
      std::vector<std::vector<u16>> bufs(4, std::vector<u16>(words));
      // The device's page count bounds the number of queries a scheme can ask for; the product is
      // taken in 64 bits so that it cannot wrap.
      for (int q = 0; q < scheme_->BB_TableGetNumPages() && static_cast<u64>(q) < u64{g_.pages} * g_.blocks; ++q) {
        int blk = 0, page = 0;
        scheme_->BB_TableQueryPage(q, blk, page);
        // As the engine's scan: a page off the device ends it.
        if (blk < 0 || static_cast<u32>(blk) >= g_.blocks || page < 0 || static_cast<u32>(page) >= g_.pages) {
          host_.ErrorRaise(40, 0, "schemekit", "Parameter out of range: BB_TableQueryPage ");
          break;
        }
        u16* ptrs[4];
        for (int d = 0; d < 4; ++d) {
          const u8* raw = page_at(d, static_cast<u32>(blk), static_cast<u32>(page));
          for (u32 k = 0; k < words; ++k) bufs[d][k] = word_at(raw, k);
          ptrs[d] = bufs[d].data();
        }
        // The scheme ends the scan by answering false, for example once it has what it needs from
        // the table.
        if (!scheme_->BB_TableAnalyzeResult(q, ptrs)) break;
      }
    } else if (style == BadBlockMgr::BBMARK_PAGECHECK) {
      std::vector<u16> expect(words), mask(words), result(words);
      std::vector<u32> compared;  // words a query's mask leaves compared
      compared.reserve(words);
      bool stop = false;
      for (u32 blk = 0; blk < g_.blocks && !stop; ++blk) {
        const int n = scheme_->BB_MarkGetNumPages(static_cast<int>(blk));
        for (int j = 0; j < n && static_cast<u32>(j) < g_.pages && !stop; ++j) {
          int page = 0;
          // The expect and mask buffers are shared by all queries and not cleared, so words a
          // scheme leaves unwritten keep the previous query's values.
          scheme_->BB_MarkQueryPage(j, static_cast<int>(blk), page, expect.data(), mask.data());
          std::fill(result.begin(), result.end(), 0);
          const u16* e = expect.data();
          const u16* m = mask.data();
          u16* res = result.data();
          // Words masked out entirely are dropped once here, so the four sockets are compared only
          // where the result can differ.
          compared.clear();
          for (u32 k = 0; k < words; ++k)
            if (m[k] != 0xFFFF) compared.push_back(k);
          for (int d = 0; d < 4; ++d) {
            const u8* raw = page_at(d, blk, static_cast<u32>(page));
            // A set mask bit is ignored, and each result word collects one bit per differing
            // socket. With expect 0xFF and mask 0xFF00, a word of 0x00 on DUT 2 sets bit 2, so
            // res[k] gains 4.
            for (u32 k : compared)
              if ((word_at(raw, k) ^ e[k]) & ~m[k] & 0xFFFF) res[k] |= static_cast<u16>(1u << d);
          }
          const u32 r = scheme_->BB_MarkAnalyzePageResult(j, static_cast<int>(blk), result.data());
          // Bits 8 and up of the answer name sockets, and one active socket among them ends the
          // whole scan: 0x0200 stops it if DUT 1 is active.
          if ((r >> 8) & active) stop = true;
        }
      }
    }
    if (style == BadBlockMgr::BBMARK_TABLE || style == BadBlockMgr::BBMARK_PAGECHECK) {
      scheme_filled = scheme_->BB_GetBadBlockInfo(bad_map_.data());
      // With detection at 1 a scheme that cannot supply the map fails the active sockets and the
      // device list is not consulted; other nonzero values fall through to that list.
      if (!scheme_filled && detection == 1) {
        host_.SocketFailReport(static_cast<DEV_OP_E>(7), static_cast<u8>(active), 0, 0);
        return;
      }
    }
  }
  if (scheme_filled) return;
  for (u32 b = 0; b < g_.blocks; ++b)
    for (int d = 0; d < 4; ++d)
      if ((active & (1u << d)) && device_.IsBad(d, b)) bad_map_[b] |= static_cast<u8>(1u << d);
}

// Runs one power cycle in a fixed order: restore the selection, scan, collect the scheme's
// mark-bad lists, report bad blocks, then let the scheme build its mapping. Returns
// BadBlocksReadNotify's answer, or 0 without a scheme.
int SchemeDriver::PowerUp() {
  if (!scheme_) return 0;
  // The flags of the previous power cycle go back into the host's selection.
  for (u32 i = 0; i < scheme_->GetNumBlocksPreProg() && i < preprog_flags_.size(); ++i) {
    u32 phys[4];
    const u32 g = scheme_->GetPreProgBlock(i, phys);
    // A flag is set only for a block FirstProgramDuties itself deselected, so blocks the user had
    // deselected stay that way.
    if (g < g_.img_blocks && preprog_flags_[i]) {
      host_.SectorSelectSet(PROGRAM_SECTOR_OP, g, true);
      preprog_flags_[i] = false;
    }
  }
  scheme_->ResetVariantBeforeBBScan();
  Scan();
  mark_page_.assign(g_.RawPageBytes(), 0xFF);
  mark_pages_ = 0;
  // Counts and lists are cleared so that a scheme which fills in nothing does not leave the last
  // cycle's pointers in use.
  std::fill(std::begin(markbad_count_), std::end(markbad_count_), 0);
  std::fill(std::begin(markbad_lists_), std::end(markbad_lists_), nullptr);
  markbad_answer_ = scheme_->GetBlocksToMarkBad(markbad_count_, markbad_lists_, mark_page_.data(), &mark_pages_);
  // Copied before the lists are merged: FirstProgramDuties needs to tell blocks found bad by the
  // scan from those the scheme has just asked to mark.
  first_map_ = bad_map_;
  // The listed blocks become bad for any answer other than MARKBAD_NONE, but marks are written to
  // the device only for MARKBAD_WRITE.
  if (markbad_answer_ != BadBlockMgr::MARKBAD_NONE) {
    const u16 active = ActiveMask();
    for (int d = 0; d < 4; ++d)
      for (int k = 0; (active & (1u << d)) && markbad_lists_[d] && k < markbad_count_[d]; ++k)
        if (markbad_lists_[d][k] < g_.blocks) bad_map_[markbad_lists_[d][k]] |= static_cast<u8>(1u << d);
  }
  scheme_->NewDevicesNotify();
  // Blocks are reported in ascending order, one call each with the mask of sockets on which they
  // are bad; a nonzero answer ends the reports.
  for (u32 b = 0; b < g_.blocks; ++b) {
    if (!bad_map_[b]) continue;
    if (scheme_->ReportBadBlock(bad_map_[b], b)) {
      host_.ErrorRaise(553, 0, "schemekit", "Unknown error calling ReportBadBlock");
      break;
    }
  }
  scheme_->ReportBackBadBlock(bad_map_.data());
  scheme_->PostBadBlockInfo();
  const int r = scheme_->BadBlocksReadNotify();
  first_program_due_ = true;
  read_ran_ = false;
  return r;
}

// Rounds up, so an image one byte longer than a block counts as two blocks.
u32 SchemeDriver::ImageBlocks() const {
  const u64 bb = g_.BlockBytes();
  return static_cast<u32>((host_.ImageSize() + bb - 1) / bb);
}

std::vector<u8> SchemeDriver::ImagePage(u32 blk, u32 page) const {
  std::vector<u8> out(g_.RawPageBytes(), 0xFF);
  const u64 off = (static_cast<u64>(blk) * g_.pages + page) * g_.RawPageBytes();
  host_.ImageRead(off, out.data(), out.size());
  return out;
}

// A count of zero still allocates one block, which keeps the inclusive end pointer valid. The info
// pointers aim into w.bytes, so resizing that vector afterwards would leave them dangling.
SchemeDriver::Window SchemeDriver::MakeWindow(u32 first, u32 count, bool from_image, u8 fill) const {
  Window w;
  const u64 bb = g_.BlockBytes();
  w.bytes.assign(static_cast<size_t>(bb * (count ? count : 1)), fill);
  const u64 off = bb * first;
  if (from_image) host_.ImageRead(off, w.bytes.data(), w.bytes.size());
  w.info = ImagePageInfo{};
  w.info.beg_data_p = w.bytes.data();
  w.info.end_data_p = w.bytes.data() + w.bytes.size() - 1;
  // The byte offset is split into two 32-bit halves, since images can pass 4 GiB.
  w.info.beg_offset = static_cast<u32>(off);
  w.info.beg_offset_hi = static_cast<u32>(off >> 32);
  w.info.first_sector = first;
  w.info.num_sectors = count;
  w.info.stream_pos = STREAM_POS_NONE;
  return w;
}

// The write is logged even when the device rejects it, and the record holds the page ahead of the
// physical block, unlike the parameters. The constant 1 lets callers sum pages written.
u32 SchemeDriver::WritePage(int dut, u32 logical, u32 phys, u32 page, const u8* data, u32 bytes) {
  device_.Program(dut, phys, page, data, bytes);
  writes_.push_back({dut, logical, page, phys, bytes});
  return 1;
}

// Does the work due once after each PowerUp: writes bad marks, fills bad blocks with zeros, then
// programs the pre-program blocks. These writes are not part of Program's returned count.
void SchemeDriver::FirstProgramDuties() {
  first_program_due_ = false;
  const u16 active = ActiveMask();
  if (markbad_answer_ == BadBlockMgr::MARKBAD_WRITE) {
    for (int d = 0; d < 4; ++d) {
      if (!(active & (1u << d)) || !markbad_lists_[d]) continue;
      for (int k = 0; k < markbad_count_[d]; ++k) {
        const u32 b = markbad_lists_[d][k];
        // Blocks the scan already found bad on this socket are not marked again.
        if (b >= g_.blocks || (first_map_[b] & (1u << d))) continue;
        for (int p = 0; p < mark_pages_; ++p)
          WritePage(d, kNoLogical, b, static_cast<u32>(p), mark_page_.data(), g_.RawPageBytes());
      }
    }
  }
  u32 fill = 0;
  host_.SFValueGet("Fill bad block with zero", &fill);
  if (fill == 1 || scheme_->FillBadBlocksWithZeros()) {
    const std::vector<u8> zeros(g_.RawPageBytes(), 0);
    for (u32 b = 0; b < g_.blocks; ++b) {
      if (!first_map_[b]) continue;
      const bool erase = scheme_->EraseBadBlockBeforeFillWithZeros() == 1;
      for (int d = 0; d < 4; ++d) {
        if (!(first_map_[b] & (1u << d)) || !(active & (1u << d))) continue;
        // Erasing also resets the program counts, so repeating the fill after another power cycle
        // is no breach. Zeros go into the first two pages only.
        if (erase) device_.Erase(d, b);
        for (u32 p = 0; p < 2 && p < g_.pages; ++p) WritePage(d, kNoLogical, b, p, zeros.data(), g_.RawPageBytes());
      }
    }
  }
  // Pre-program blocks: one block window each, taken out of the host's selection.
  const u64 user_size = host_.ImageSize();
  for (u32 i = 0; i < scheme_->GetNumBlocksPreProg(); ++i) {
    u32 phys[4] = {0, 0, 0, 0};
    const u32 g = scheme_->GetPreProgBlock(i, phys);
    Window w = MakeWindow(g, 1, false, 0xFF);
    const u64 addr = static_cast<u64>(g) * g_.BlockBytes();
    // A block wholly inside the user's image takes its bytes from there and respects the
    // selection. One that reaches past the end is offered as a window of 0xFF and programmed
    // whatever the selection says.
    if (addr + g_.BlockBytes() <= user_size) {
      if (!host_.SectorSelectGet(PROGRAM_SECTOR_OP, g)) continue;
      void* dest = w.bytes.data();
      if (host_.ImageBufGet(static_cast<u32>(addr), &dest, static_cast<u32>(w.bytes.size())) < w.bytes.size())
        host_.ErrorRaise(552, 0, "schemekit", "ImageBufGet Failed");
      // Deselected so that SelectedBlocks does not program the block a second time; the flag lets
      // the next PowerUp select it again.
      host_.SectorSelectSet(PROGRAM_SECTOR_OP, g, false);
      if (i >= preprog_flags_.size()) preprog_flags_.resize(i + 1, false);
      preprog_flags_[i] = true;
    }
    BlockPages(w, g, phys, [&](int d, u32 blk, u32 page, u32 to, const u8* data, u32 bytes) {
      WritePage(d, blk, to, page, data, bytes);
    });
  }
}

// Asks the scheme for each page's data and calls visit once for each active socket that has some.
// In common mode data[0] serves all sockets, otherwise each has its own pointer, and null means no
// data.
void SchemeDriver::BlockPages(Window& w, u32 blk, const u32 phys[4], const PageVisit& visit) {
  scheme_->QueryExpOnChipECCState(static_cast<int>(blk));
  for (u32 page = 0; page < g_.pages; ++page) {
    const u32 bytes = scheme_->NumWordsProgPerPageGet(blk, page) * g_.WordBytes();
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    scheme_->PageDataGet(blk, page, mode, data, w.info);
    for (int d = 0; d < 4; ++d) {
      const u8* p = mode == BadBlockMgr::DATA_MODE_COMMON ? data[0] : data[d];
      // The active mask is read anew for each socket, so one that fails partway through the block
      // gets no more pages.
      if (!p || !(ActiveMask() & (1u << d))) continue;
      if (phys[d] >= g_.blocks) {
        // As the engine: data for a block the socket has no physical block for fails that socket.
        char text[96];
        // Sockets are numbered from the other end: DUT 0 is socket 4 and DUT 3 is socket 1.
        std::snprintf(text, sizeof text, "Block %d of socket %d has no physical block on the device",
                      static_cast<int>(blk), 4 - d);
        host_.ErrorRaise(40, 0, "schemekit", text);
        // The reported address packs the block above twelve page bits: block 3, page 5 gives
        // 0x3005.
        host_.SocketFailReport(static_cast<AlgorithmTypes::DEV_OP_E>(*host_.CurrentOpGet()), static_cast<u8>(1u << d),
                               (blk << 12) | page, 0);
        continue;
      }
      visit(d, blk, page, phys[d], p, bytes);
    }
  }
}

// Cuts the range into windows of window_blocks_, or one window if that is zero. For ten blocks and
// a size of 4 the windows hold 4, 4 and 2; with a limit of 6, blocks 0 to 5 are visited and the
// last window yields none.
void SchemeDriver::SelectedBlocks(u32 first, u32 count, u32 limit, const PageVisit& visit) {
  const u32 end = std::min<u64>(u64{first} + count, limit);
  const u32 step = window_blocks_ ? window_blocks_ : (count ? count : 1);
  for (u32 b = first; b < first + count; b += step) {
    const u32 n = std::min(step, first + count - b);
    Window w = MakeWindow(b, n, true, 0xFF);
    for (u32 blk = b; blk < std::min(end, b + n); ++blk) {
      // Verify comes through here too, so it checks the blocks selected for programming and skips
      // those deselected as pre-program blocks.
      if (!host_.SectorSelectGet(PROGRAM_SECTOR_OP, blk)) continue;
      u32 phys[4];
      Translate(blk, phys);
      BlockPages(w, blk, phys, visit);
    }
  }
}

// Returns pages written, counted per socket: one page on four active sockets adds 4.
u32 SchemeDriver::Program(u32 first, u32 count) {
  if (!scheme_) return 0;
  if (first_program_due_) FirstProgramDuties();
  u32 written = 0;
  SelectedBlocks(first, count, scheme_->NumBlocksProgGet(),
                 [&](int d, u32 blk, u32 page, u32 phys, const u8* data, u32 bytes) {
                   written += WritePage(d, blk, phys, page, data, bytes);
                 });
  return written;
}

u32 SchemeDriver::Program() { return Program(0, ImageBlocks()); }

// Asks the scheme for the data again and compares it with the device, rather than relying on the
// log of writes. Each differing page is recorded per socket and counted in the result.
u32 SchemeDriver::Verify(u32 first, u32 count) {
  if (!scheme_) return 0;
  u32 n_blocks = scheme_->NumBlocksProgGet();
  if (*host_.CurrentOpGet() == 13) n_blocks = scheme_->NumBlocksReadGet();
  u32 bad = 0;
  SelectedBlocks(first, count, n_blocks, [&](int d, u32 blk, u32 page, u32 phys, const u8* data, u32 bytes) {
    const std::vector<u8> got = phys < g_.blocks ? device_.Page(d, phys, page) : std::vector<u8>();
    if (got.size() < bytes || std::memcmp(got.data(), data, bytes) != 0) {
      mismatches_.push_back({d, blk, page, phys, bytes});
      ++bad;
    }
  });
  return bad;
}

u32 SchemeDriver::Verify() { return Verify(0, ImageBlocks()); }

// Builds an image from one socket. The scheme decides where in the window each page lands, and
// bytes it places nothing on keep the fill value.
std::vector<u8> SchemeDriver::Read(u32 first, u32 count, int dut, u8 fill) {
  if (!scheme_) return {};
  read_ran_ = true;
  Window w = MakeWindow(first, count, false, fill);
  const u32 last = std::min<u64>(u64{first} + count, scheme_->NumBlocksReadGet());
  for (u32 blk = first; blk < last; ++blk) {
    u32 phys[4];
    Translate(blk, phys);
    for (u32 page = 0; page < g_.pages; ++page) {
      const u32 bytes = scheme_->NumWordsReadPerPageGet(blk, page) * g_.WordBytes();
      unsigned char* data = nullptr;
      scheme_->PageDataGetRead(blk, page, data, w.info);
      // A null destination means the scheme does not want this page in the image.
      if (!data) continue;
      const std::vector<u8> got = phys[dut] < g_.blocks ? device_.Page(dut, phys[dut], page)
                                                        : std::vector<u8>(g_.RawPageBytes(), 0xFF);
      const uintptr_t beg = reinterpret_cast<uintptr_t>(w.bytes.data());
      const uintptr_t at = reinterpret_cast<uintptr_t>(data);
      size_t n = std::min<size_t>(bytes, got.size());
      // A page that starts inside the window is cut at its end: a 4320-byte page placed 4096 bytes
      // before the end copies 4096. A destination elsewhere is bounded by the page size alone.
      if (at >= beg && at < beg + w.bytes.size()) n = std::min<size_t>(n, beg + w.bytes.size() - at);
      std::memcpy(data, got.data(), n);
    }
  }
  scheme_->NewImageDataNotify();
  return w.bytes;
}

// Gives the mark-bad lists back to the scheme, which stays constructed. Call it before the next
// PowerUp, which overwrites the pointers.
void SchemeDriver::PowerDown() {
  if (!scheme_) return;
  scheme_->CleanUpGetBlocksToMarkBad(markbad_count_, markbad_lists_);
}

// The scheme is deleted before the reserve is freed, and both pointers are nulled, so Construct
// and the destructor can call this in any state.
void SchemeDriver::Destroy() {
  if (scheme_) scheme_->DeleteObj();
  scheme_ = nullptr;
  if (reserve_) LM_Phapi::AlignedBufFree(reserve_);
  reserve_ = nullptr;
}

}  // namespace schemekit
