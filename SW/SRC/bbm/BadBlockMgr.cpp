// The abstract scheme's own operations: construction, the lists and their
// checks, the default page lookup, the skip walk, byte-order services, the
// registry and the scheme selection.
#include "bbm/BadBlockMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {

// SkipTranslate and SFValueGetPrivate raise with the file their caller passes instead of this one.
const char kFile[] = "..\\BadBlockMgr";
const char kDefaultSchemeSetting[] = "Bad block handling type";
constexpr size_t kEvtLineMax = 85;

void Raise(u32 code, int line, const char* text) { bbm_err::Raise(kFile, code, static_cast<u16>(line), text); }

// Copying the two bytes gives the word in the host's own byte order and lets src start at an odd
// address.
u16 NativeWord(const unsigned char* src, u32 k) {
  u16 w;
  std::memcpy(&w, src + 2 * static_cast<size_t>(k), sizeof w);
  return w;
}

// Six texts cover values 0 to 5; 2 gives "ecc", and 6 or more falls back to the last text.
const char* SpareAreaText(u32 v) {
  static const char* const kTexts[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
  return v < sizeof kTexts / sizeof kTexts[0] ? kTexts[v] : "unkonw option";
}

}  // namespace

// The table and its count are zero before any constructor of a static object runs, so schemes can
// be added during program start in whatever order their files are initialized.
BadBlockMgr::BBQueryFunc BadBlockMgr::BBQ_Ptrs[BadBlockMgr::kMaxSchemes];
int BadBlockMgr::iNumBBQEntries = 0;

// Page and spare sizes come in bus words and the byte sizes are derived from the bus width. With
// 1024 + 32 words on a 16-bit bus, m_page_sz is 1056 and m_page_sz_bytes is 2 * 1056 = 2112. The
// lists stay null with length 0 until Initialize makes them.
BadBlockMgr::BadBlockMgr(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                         u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                         u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                         u32 bad_blk_mark_offset)
    : m_dev_blocks(dev_blocks),
      m_img_blocks(img_blocks),
      m_die_avail_start(die_avail_start),
      m_die_data_start(die_data_start),
      m_whole_avail_size(whole_avail_size),
      m_die_avail_end(die_avail_end),
      m_die_data_end(die_data_end),
      m_pages_per_blk(pages_per_blk),
      m_page_size(page_size),
      m_mainarea_sz(page_size),
      m_spare_sz(spare_sz),
      m_page_sz(page_size + spare_sz),
      m_mainarea_sz_bytes(page_size * dev_word_bits / 8),
      m_spare_sz_bytes(spare_sz * dev_word_bits / 8),
      m_rawpage_sz_bytes(dev_word_bits / 8 * (page_size + spare_sz)),
      m_page_sz_bytes(dev_word_bits / 8 * (page_size + spare_sz)),
      m_dev_word_size(dev_word_bits / 8),
      m_dev_word_bits(dev_word_bits),
      m_prog_spare_area(0),
      m_blk_bad_max(blk_bad_max),
      m_needed_good_blk_start(0),
      m_needed_good_blk_size(0),
      m_initialized(false),
      m_flashapi_p(flashapi_p),
      m_bad_blk_table{nullptr, nullptr, nullptr, nullptr},
      m_bad_blk_array(nullptr),
      m_bad_blk_cnt{0, 0, 0, 0},
      m_bad_blk_found{0, 0, 0, 0},
      m_bad_blk_mark_offset(bad_blk_mark_offset),
      m_post_info_cnt(0),
      m_bad_blk_list_len(0) {}

// The arrays are released with the length they were allocated with, so m_bad_blk_list_len must
// change only together with the arrays.
BadBlockMgr::~BadBlockMgr() {
  ose::dbgprintf("BadBlockMgr: dtor\n");
  for (auto& list : m_bad_blk_table) {
    modheap::DeleteArray(list, m_bad_blk_list_len);
    list = nullptr;
  }
  modheap::DeleteArray(m_bad_blk_array, m_bad_blk_list_len);
  m_bad_blk_array = nullptr;
}

// Being noexcept, a null result makes the new expression give null without running the
// constructor, so the caller has to test the pointer.
void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E) noexcept {
  return LM_Phapi::AlignedBufGet(static_cast<u32>(size));
}

// The language calls this form only when a constructor throws inside the matching new expression;
// a finished object is released through DeleteObj.
void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E) noexcept { LM_Phapi::AlignedBufFree(p); }

// The storage came from the aligned buffer area, so the destructor is run by hand and the buffer
// handed back after it. An ordinary delete would return the memory to the wrong place. The object
// must not be touched afterwards.
void BadBlockMgr::DeleteObj() {
  this->~BadBlockMgr();
  LM_Phapi::AlignedBufFree(this);
}

u16 BadBlockMgr::ActiveDUTMask() {
  // The mask may be asked for before anything else has set up the shared object, so it is
  // initialized on first use.
  if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
  return static_cast<u16>(theLM_Phapi.ActiveDUTMaskGet() & 0xFF);
}

// ---- Initialize and the lists ------------------------------------------------

void BadBlockMgr::Initialize() {
  u32 v = 0;
  // An absent setting counts as 0, and a size of 0 makes the required area empty, so no block can
  // fall into it.
  m_needed_good_blk_start = m_flashapi_p->SFValueGet(m_spec_func_needed_good_blk_start, &v) ? v : 0;
  v = 0;
  m_needed_good_blk_size = m_flashapi_p->SFValueGet(m_spec_func_needed_good_blk_size, &v) ? v : 0;
  // The sum is taken in 64 bits: start 4294967290 with size 10 would wrap to 4 in 32 bits and pass
  // the test.
  if (static_cast<u64>(m_needed_good_blk_start) + m_needed_good_blk_size > m_dev_blocks)
    Raise(bbm_err::kParameter, __LINE__, "NeededGoodBlock area exceeds device size.");

  // The constructor left this at 0. From here on NumWordsProgPerPageGet includes the spare words,
  // whatever the spare-area setting below says, since that setting is only logged.
  m_prog_spare_area = 1;

  v = 0;
  if (m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &v)) {
    char line[64];
    std::snprintf(line, sizeof line, "Spare Area settings = %s", SpareAreaText(v));
    m_flashapi_p->EvtLogWrite(line);
    ose::dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
  }
  ose::dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

  // A list never needs more entries than the device has blocks, so a limit
  // beyond that (or one whose + 1 wraps) is not allowed to size the lists.
  // A repeated Initialize gets the lists of the first one back, zeroed as new.
  const u32 limit = m_blk_bad_max < m_dev_blocks ? m_blk_bad_max : m_dev_blocks;
  // The extra entry lets the first block over the limit be listed too, which is how
  // CheckBadBlockLists notices the excess. A limit of 20 on 1024 blocks gives 21 entries, and a
  // count of 21 is then above 20.
  const u32 len = limit + 1;
  // Arrays of another length are released while the old length is still known; the new length is
  // stored after that.
  if (len != m_bad_blk_list_len) {
    for (auto& list : m_bad_blk_table) {
      modheap::DeleteArray(list, m_bad_blk_list_len);
      list = nullptr;
    }
    modheap::DeleteArray(m_bad_blk_array, m_bad_blk_list_len);
    m_bad_blk_array = nullptr;
    m_bad_blk_list_len = len;
  }
  for (auto& list : m_bad_blk_table) {
    if (list)
      for (u32 k = 0; k < len; ++k) list[k] = BadBlkTable{0, 0};
    else
      list = modheap::NewArray<BadBlkTable>(len);
  }
  if (m_bad_blk_array)
    for (u32 k = 0; k < len; ++k) m_bad_blk_array[k] = 0;
  else
    m_bad_blk_array = modheap::NewArray<u32>(len);

  m_post_info_cnt = 0;
  m_initialized = true;

  if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
  LM_Phapi::RegisterAPI(this);
}

// Adds one block to the list of each DUT in the mask. The list count stops at one over the limit
// while the found count goes on: with a limit of 2 and five reports, the list holds 3 and found is
// 5. Blocks are kept in the order reported, and repeats are not filtered.
int BadBlockMgr::ReportBadBlock(u16 dut_mask, u32 blk) {
  if (!m_initialized) {
    Raise(bbm_err::kAssert, __LINE__, "not intialized");
    return 0;
  }
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!(dut_mask & (1u << i))) continue;
    u32& cnt = m_bad_blk_cnt[i];
    if (cnt <= m_blk_bad_max && cnt < m_bad_blk_list_len && m_bad_blk_table[i]) {
      m_bad_blk_table[i][cnt].bad_blk = blk;
      ++cnt;
    }
    // Counted even when the list is full, so PostBadBlockInfo can show the real number found.
    ++m_bad_blk_found[i];
  }
  return 0;
}

int BadBlockMgr::ReportBackBadBlock(unsigned char*) { return 0; }

// Prepares for the next set of devices by clearing lists, replacement entries and both counts.
// Without it ReportBadBlock would append to the blocks of the previous devices.
void BadBlockMgr::NewDevicesNotify() {
  if (!m_initialized) {
    Raise(bbm_err::kAssert, __LINE__, "not intialized");
    return;
  }
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (m_bad_blk_table[i]) std::memset(m_bad_blk_table[i], 0, sizeof(BadBlkTable) * m_bad_blk_list_len);
    m_bad_blk_cnt[i] = 0;
    m_bad_blk_found[i] = 0;
  }
}

// A bad block 0 fails the socket by default; BBMgr_None and BBMgr_None_IgnoreBB replace this check
// with their own.
int BadBlockMgr::BadBlocksReadNotify() { return CheckBadBlockLists(true); }

bool BadBlockMgr::ListsReady() const {
  if (!m_bad_blk_array) return false;
  for (const BadBlkTable* list : m_bad_blk_table)
    if (!list) return false;
  return true;
}

int BadBlockMgr::CheckBadBlockLists(bool block0_must_be_good) {
  // A setting that SFValueGetPrivate could not find makes every socket unusable, so the lists are
  // not looked at.
  if (m_missing_setting[0]) return RefuseAllSockets(m_missing_setting);
  int result = 0;
  // The area is half open and 64 bits wide: start 10 with size 5 covers blocks 10 to 14.
  const u64 area_start = m_needed_good_blk_start;
  const u64 area_end = area_start + m_needed_good_blk_size;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const int s = static_cast<int>(SocketNumChange(static_cast<u32>(i + 1)));
    char msg[96];
    msg[0] = '\0';
    if (m_bad_blk_cnt[i] > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks", s,
                    static_cast<int>(m_bad_blk_cnt[i] + 1));
      // Trimmed after the message has used the full count, so later walks over the list see no
      // more than the permitted number of blocks.
      m_bad_blk_cnt[i] = m_blk_bad_max;
    } else {
      for (u32 k = 0; k < ListedCount(i); ++k) {
        const u32 b = ListedBlock(i, k);
        if (b == 0 && block0_must_be_good) {
          std::snprintf(msg, sizeof msg, "Block 0 is bad on Skt%d", s);
          break;
        }
        // Block 0 is judged by the test above alone; where a scheme tolerates it bad, lying in the
        // required area does not fail the socket.
        if (b != 0 && b >= area_start && b < area_end) {
          std::snprintf(msg, sizeof msg, "Bad block in Required good block area on Skt%d", s);
          break;
        }
      }
    }
    // One reason is reported per socket: the loop stops at the first offending block in list
    // order.
    if (msg[0] != '\0') result |= FailSocket(i, msg);
  }
  return result;
}

int BadBlockMgr::FailSocket(int dut, const char* reason) { return FailSockets(static_cast<u8>(1u << dut), reason); }

// Writes the reason, if there is one, to the event log and then reports the sockets in the mask to
// the host. The host's answer is inverted, so 0 means it returned true. Callers combine these
// results with OR, and one false answer makes the total nonzero.
int BadBlockMgr::FailSockets(u8 mask, const char* reason, u32 address, u16 data, AlgorithmTypes::DEV_OP_E op) {
  if (reason) m_flashapi_p->EvtLogWrite(reason);
  return m_flashapi_p->SocketFailReport(op, mask, address, data) ? 0 : 1;
}

int BadBlockMgr::FailTooManyBadBlocks(int dut, u32 listed) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks",
                static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))), static_cast<int>(listed + 1));
  return FailSocket(dut, msg);
}

// The reason is logged once for each socket, because each one is failed by its own report.
int BadBlockMgr::RefuseAllSockets(const char* reason) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) result |= FailSocket(i, reason);
  return result;
}

// ---- list accessors --------------------------------------------------------------

u32 BadBlockMgr::ListedCount(int dut) const {
  // A list that was not allocated counts as empty, which spares the loops over ListedBlock a null
  // test of their own.
  if (!m_bad_blk_table[dut]) return 0;
  return m_bad_blk_cnt[dut] < m_bad_blk_list_len ? m_bad_blk_cnt[dut] : m_bad_blk_list_len;
}

bool BadBlockMgr::IsListedBad(int dut, u32 blk) const {
  for (u32 k = 0; k < ListedCount(dut); ++k)
    if (ListedBlock(dut, k) == blk) return true;
  return false;
}

// Gives the replacement stored with the first entry for blk. A block that is not listed gets the
// caller's fallback, so passing blk itself as the fallback yields an identity mapping for good
// blocks.
u32 BadBlockMgr::ListedReplacement(int dut, u32 blk, u32 otherwise) const {
  for (u32 k = 0; k < ListedCount(dut); ++k)
    if (ListedBlock(dut, k) == blk) return m_bad_blk_table[dut][k].replace_blk;
  return otherwise;
}

// Counts entries in the half-open range from..to; with blocks 4, 9 and 10 listed, the range 4 to
// 10 gives 2. The bounds are 64 bits wide so that a start plus a length cannot wrap.
u32 BadBlockMgr::ListedIn(int dut, u64 from, u64 to) const {
  u32 n = 0;
  for (u32 k = 0; k < ListedCount(dut); ++k) {
    const u32 b = ListedBlock(dut, k);
    n += b >= from && b < to;
  }
  return n;
}

void BadBlockMgr::NewImageDataNotify() {}

void BadBlockMgr::PostBadBlockInfo() {
  ++m_post_info_cnt;
  const u16 active = ActiveDUTMask();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    char line[kEvtLineMax + 32];
    int len = std::snprintf(line, sizeof line, "Skt%d bad blocks= ",
                            static_cast<int>(SocketNumChange(static_cast<u32>(i + 1))));
    if (!(active & (1u << i))) {
      len += std::snprintf(line + len, sizeof line - len, "<disabled> ");
    } else {
      len += std::snprintf(line + len, sizeof line - len, "<%2d>", static_cast<int>(m_bad_blk_found[i]));
      // The two differ once reports ran past the list or CheckBadBlockLists trimmed it. With a
      // limit of 20 and 25 blocks found, the line after that check reads "<25> found(only 20
      // listed)".
      if (m_bad_blk_found[i] > m_bad_blk_cnt[i])
        len += std::snprintf(line + len, sizeof line - len, " found(only %2d listed)",
                             static_cast<int>(m_bad_blk_cnt[i]));
    }
    for (u32 k = 0; k < ListedCount(i); ++k) {
      char item[16];
      const int n = std::snprintf(item, sizeof item, " %d,", static_cast<int>(ListedBlock(i, k)));
      // The line is written out before an item would take it past the limit: at 80 characters, "
      // 1234," would make 86. The list then goes on in a fresh line without the socket heading.
      if (static_cast<size_t>(len + n) > kEvtLineMax) {
        m_flashapi_p->EvtLogWrite(line);
        len = 0;
        line[0] = '\0';
      }
      std::memcpy(line + len, item, static_cast<size_t>(n) + 1);
      len += n;
    }
    // Writes the unfinished rest, which for a socket without listed blocks is just its heading.
    m_flashapi_p->EvtLogWrite(line);
  }
}

// This default and the ones after it leave their output arguments untouched, so a caller can use
// those outputs only where an override has filled them.
int BadBlockMgr::GetBlocksToMarkBad(int*, u32**, unsigned char*, int*) { return MARKBAD_NONE; }
void BadBlockMgr::CleanUpGetBlocksToMarkBad(int*, u32**) {}
int BadBlockMgr::FillBadBlocksWithZeros() { return 0; }
int BadBlockMgr::EraseBadBlockBeforeFillWithZeros() { return 0; }
int BadBlockMgr::GetPIValue(u32*, u32) { return 0; }
bool BadBlockMgr::ImageLeftOutByDesign(u32, ImageLeftOut*) const { return false; }

// ---- page data -----------------------------------------------------------------

u32 BadBlockMgr::NumWordsProgPerPageGet(u32, u32) { return m_page_size + (m_prog_spare_area ? m_spare_sz : 0); }

u32 BadBlockMgr::NumWordsReadPerPageGet(u32 blk, u32 page) { return NumWordsProgPerPageGet(blk, page); }

// Finds the image page and gives the same pointer to all DUTs. The return value is 0 even after an
// error, so a caller has to test the data pointers. Overrides can start from this result and
// change single slots, as BBMgr_None_IgnoreBB does.
int BadBlockMgr::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  bool failed = false;
  // The offset counts whole pages, spare bytes included, in 64 bits. Block 2, page 3 with 64 pages
  // of 2112 bytes gives (2 * 64 + 3) * 2112 = 276672.
  const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
  if (offset >= static_cast<u64>(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes) {
    Raise(bbm_err::kNoBlock, __LINE__, nullptr);
    failed = true;
  } else if ((blk >= NumBlocksProgGet() && blk >= NumBlocksReadGet()) || page >= m_pages_per_blk) {
    // A block is refused only when it is outside both the program and the read range. The page
    // needs its own bound, because page 64 of block 2 would otherwise give the data of block 3,
    // page 0 when a block has 64 pages.
    Raise(bbm_err::kNoBlock, __LINE__, nullptr);
    failed = true;
  }
  unsigned char* p = WindowPage(blk, page, info);
  if (!p) {
    Raise(bbm_err::kNoBlock, __LINE__, nullptr);
    failed = true;
  }
  // After an error there is no page to give: the caller skips it.
  if (failed) p = nullptr;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = p;
  return 0;
}

// Returns the page's address inside the loaded part of the image, or null when any byte of it lies
// outside. The end pointer names the last valid byte, so a 2112-byte page at the very start needs
// end - beg to be at least 2111.
u8* BadBlockMgr::WindowPage(u32 blk, u32 page, const ImagePageInfo& info) const {
  const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_page_sz_bytes;
  // The page must lie wholly inside the window [beg_data_p, end_data_p].
  const u32 rel = static_cast<u32>(offset) - info.beg_offset;
  // Working on integers lets the order of the two pointers be checked before their distance is
  // used.
  const uintptr_t beg = reinterpret_cast<uintptr_t>(info.beg_data_p);
  const uintptr_t end = reinterpret_cast<uintptr_t>(info.end_data_p);
  const bool inside = static_cast<u32>(offset) >= info.beg_offset && info.beg_data_p && end >= beg &&
                      m_page_sz_bytes > 0 && static_cast<u64>(rel) + m_page_sz_bytes - 1 <= end - beg;
  return inside ? info.beg_data_p + rel : nullptr;
}

int BadBlockMgr::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  DATA_MODE_E mode = DATA_MODE_COMMON;
  unsigned char* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  // The qualified call bypasses a scheme's own PageDataGet, so a page that an override withholds
  // from some DUTs is still given here.
  BadBlockMgr::PageDataGet(blk, page, mode, slots, info);
  data = slots[0];
  return 0;
}

// ---- skip walk -------------------------------------------------------------------

u64 BadBlockMgr::SkipWalk(int dut, u32 blk, u32 start) const {
  // Finds the physical block by moving p on by the listed blocks passed so far, until a step
  // passes none. With blocks 2 and 6 listed and start 0, block 5 moves to 6 for block 2, then to 7
  // for block 6. The list may be in any order, but it should name a block once, since each entry
  // counts as one step.
  const u32 cnt = ListedCount(dut);
  // Listed blocks below start cause no shift, and a blk below start comes back unchanged.
  u64 lower = start;
  u64 p = blk;
  for (;;) {
    u32 k = 0;
    for (u32 e = 0; e < cnt; ++e) {
      const u32 b = ListedBlock(dut, e);
      k += b >= lower && b <= p;
    }
    if (k == 0) return p;
    // The next round looks only at blocks newly reached, so none is counted twice.
    lower = p + 1;
    p += k;
  }
}

// Fills phys for each DUT and returns 1 if any walk ends past the device. The report mask limits
// which DUTs raise an error, not the result: a DUT outside the mask still makes it 1. File and
// line are the caller's, so the error points to the scheme.
int BadBlockMgr::SkipTranslate(u32 blk, u32* phys, u32 start, u16 report, const char* file, int line) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u64 p = SkipWalk(i, blk, start);
    // A number past the device is kept as it is; one too large for the 32-bit answer becomes
    // kNoBlock.
    phys[i] = p < kNoBlock ? static_cast<u32>(p) : kNoBlock;
    if (p < m_dev_blocks) continue;
    result = 1;
    if (report & (1u << i)) bbm_err::Raise(file, bbm_err::kNoBlock, static_cast<u16>(line));
  }
  return result;
}

// Holds back the permitted number of bad blocks, so a walk from block 0 still ends inside the
// device. With 1024 blocks and 20 permitted, 1004 are usable, and an image of 1010 blocks is cut
// to 1004.
u32 BadBlockMgr::PlainSkipBlocks() const {
  const u32 usable = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

int BadBlockMgr::BlockNumTranslate_Skip(u32 blk, u32* phys, u32 start) {
  // Only active DUTs are reported.
  return SkipTranslate(blk, phys, start, ActiveDUTMask(), kFile, __LINE__);
}

// ---- byte-order and table services --------------------------------------------

void BadBlockMgr::BBMgr_SwapEndian(unsigned char* src, u32 len, unsigned char* dst, unsigned char width) {
  // Without a destination the swap is done in place. A width of 0 stands for the bus width and a
  // length of 0 for one whole page with its spare area.
  if (!dst) dst = src;
  if (!src) {
    Raise(bbm_err::kParameter, __LINE__, "wrong parameters 1\n");
    return;
  }
  if (width == 0) width = static_cast<unsigned char>(m_dev_word_size * 8);
  if (len == 0) len = m_page_sz_bytes;
  switch (width) {
    case 8:
      // memmove allows the two buffers to overlap.
      if (dst != src) std::memmove(dst, src, len);
      return;
    case 16:
      // The length is checked before the first write, so a refused call leaves dst unchanged.
      if (len % 2) {
        Raise(bbm_err::kParameter, __LINE__, "wrong parameters A\n");
        return;
      }
      for (u32 k = 0; k < len; k += 2) {
        // Both bytes are read before either is written, which the in-place case depends on: 12 34
        // becomes 34 12.
        const unsigned char a = src[k], b = src[k + 1];
        dst[k] = b;
        dst[k + 1] = a;
      }
      return;
    case 32:
      if (len % 4) {
        Raise(bbm_err::kParameter, __LINE__, "wrong parameters A\n");
        return;
      }
      for (u32 k = 0; k < len; k += 4) {
        // All four bytes are held first for the same reason; 11 22 33 44 becomes 44 33 22 11.
        const unsigned char a = src[k], b = src[k + 1], c = src[k + 2], d = src[k + 3];
        dst[k] = d;
        dst[k + 1] = c;
        dst[k + 2] = b;
        dst[k + 3] = a;
      }
      return;
    default:
      Raise(bbm_err::kParameter, __LINE__, "wrong parameters 2\n");
  }
}

void BadBlockMgr::BBTable_Flexmemcpy(unsigned char* dst, const unsigned char* src, u32 n, unsigned char width) {
  if (width == 0) width = static_cast<unsigned char>(m_dev_word_size * 8);
  // n counts words, not bytes. The source takes 2 * n bytes on either width; the destination takes
  // 2 * n for width 16 and n for width 8.
  if (n == 0) n = m_page_size + m_spare_sz;
  // src holds the words as the engine read them (16-bit values in memory
  // order); dst gets the device's byte order, high byte first.
  if (width == 16) {
    for (u32 k = 0; k < n; ++k) bo::PutBE16(dst + 2 * k, NativeWord(src, k));
  } else if (width == 8) {
    // Each source word carries one byte of an 8-bit device in its low half, so 0x00A5 is stored as
    // A5.
    for (u32 k = 0; k < n; ++k) dst[k] = static_cast<unsigned char>(NativeWord(src, k));
  } else {
    Raise(bbm_err::kParameter, __LINE__, "BBTable_Flexmemcpy Error\n");
  }
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file) {
  if (m_flashapi_p->SFValueGet(name, value)) return true;
  char msg[sizeof m_missing_setting];
  std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
  bbm_err::Raise(file, bbm_err::kParameter, line, msg);
  // Only the first missing name is kept. CheckBadBlockLists later refuses all sockets with this
  // text, so a missing setting still stops the job at that point.
  if (!m_missing_setting[0]) std::memcpy(m_missing_setting, msg, sizeof msg);
  return false;
}

// Compares the image size with the space available and raises one error for the first limit
// exceeded. The host gives the size as decimal text, and an absent text counts as 0 bytes.
bool BadBlockMgr::UserDataSizeCheck(u32 max_bytes) {
  const char* text = m_flashapi_p->InfoStrGet(ProgAPIConst::INFO_USER_DATA_SIZE);
  const u32 provided = text ? static_cast<u32>(std::strtoul(text, nullptr, 10)) : 0;
  const char* what = nullptr;
  u32 a = 0, b = 0;
  // The end positions are exclusive, so the plain difference is the size.
  const u32 die_data = m_die_data_end - m_die_data_start;
  const u32 die_avail = m_die_avail_end - m_die_avail_start;
  // With no whole-device size given, max_bytes is the single limit. Otherwise the whole image is
  // tested first, then the die's data, then the die's space against the scheme. For 900 bytes on a
  // device of 1000, with 600 for a die of 500, the second test answers with 600 and 500.
  if (m_whole_avail_size == 0) {
    if (provided > max_bytes) what = "User data image size exceeds maximum available size", a = provided, b = max_bytes;
  } else if (provided > m_whole_avail_size) {
    what = "Whole user data image size exceeds whole maximum available size on the devic";
    a = provided, b = m_whole_avail_size;
  } else if (die_data > die_avail) {
    what = "User data image size for the Die exceeds maximum available size on the Die", a = die_data, b = die_avail;
  } else if (die_avail > max_bytes) {
    what = "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme";
    a = die_avail, b = max_bytes;
  }
  if (!what) return true;
  char msg[200];
  std::snprintf(msg, sizeof msg, "%s (%d bytes provided, %d bytes max)", what, static_cast<int>(a),
                static_cast<int>(b));
  Raise(bbm_err::kUserDataSize, __LINE__, msg);
  return false;
}

// ---- registry ----------------------------------------------------------------------

bool BadBlockMgr::SchemeQueryAnswer(BB_SUPPORT_QUERY_E query, void** out, const char* name, u32 id,
                                    const char* file, BBSchemeCtr ctr) {
  // The answers share one pointer-sized slot. The id is stored as the pointer value itself and
  // must be cast back, as QueryId does, not dereferenced. An unknown query returns false and
  // leaves the slot alone.
  switch (query) {
    case BB_QUERY_SCHEME_NAME:
      *out = const_cast<char*>(name);
      return true;
    case BB_QUERY_UNIQUE_ID:
      *out = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      return true;
    case BB_QUERY_FILE_NAME:
      *out = const_cast<char*>(file);
      return true;
    case BB_QUERY_SCHEME_CTR:
      *out = reinterpret_cast<void*>(ctr);
      return true;
  }
  return false;
}

// Returns the new number of entries, or -1 when the table is full and the scheme is left out. Ids
// are not compared here; when two are equal, FindScheme gives the one added first.
int BadBlockMgr::AddBBScheme(BBQueryFunc fn) {
  if (iNumBBQEntries >= static_cast<int>(kMaxSchemes)) {
    ose::dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
    return -1;
  }
  BBQ_Ptrs[iNumBBQEntries++] = fn;
  return iNumBBQEntries;
}

namespace {

bool QueryId(BadBlockMgr::BBQueryFunc fn, u32* id) {
  void* v = nullptr;
  if (!fn || !fn(BadBlockMgr::BB_QUERY_UNIQUE_ID, &v)) return false;
  *id = static_cast<u32>(reinterpret_cast<uintptr_t>(v));
  return true;
}

BadBlockMgr::BBQueryFunc FindScheme(u32 id) {
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    u32 got = 0;
    if (QueryId(BadBlockMgr::BBQ_Ptrs[i], &got) && got == id) return BadBlockMgr::BBQ_Ptrs[i];
  }
  return nullptr;
}

}  // namespace

int BadBlockMgr::GetAllBBSchemes() {
  constexpr size_t kBufLen = 2048;
  constexpr size_t kFlushAt = 1024;
  char* buf = static_cast<char*>(modheap::Alloc(kBufLen));
  // Without memory for the text the listing is skipped, but the count is still returned.
  if (!buf) return iNumBBQEntries;
  size_t len = static_cast<size_t>(std::snprintf(buf, kBufLen, "Registered Bad Blocking schemes are:\n"));
  for (int i = 0; i < iNumBBQEntries; ++i) {
    const BBQueryFunc fn = BBQ_Ptrs[i];
    if (!fn) {
      Raise(bbm_err::kAssert, __LINE__, "assert failed: fpQuery!=NULL");
      continue;
    }
    void* ans[4] = {nullptr, nullptr, nullptr, nullptr};
    bool ok = true;
    // The loop index serves as the query code, so the four codes must run from 0 to 3 in the order
    // name, id, file, constructor. It stops at the first query that fails.
    for (u32 q = 0; q < 4 && ok; ++q) ok = fn(static_cast<BB_SUPPORT_QUERY_E>(q), &ans[q]);
    char line[256];
    if (ok)
      std::snprintf(line, sizeof line, "    %-30s\tID=0x%2X  FileName=%-20s\n", static_cast<const char*>(ans[0]),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(ans[1])), static_cast<const char*>(ans[2]));
    else
      std::snprintf(line, sizeof line, "Error querying BadBlocking Scheme\n");
    const size_t n = std::strlen(line);
    std::memcpy(buf + len, line, n + 1);  // len < kFlushAt and n < 256 keep this inside the buffer
    len += n;
    // Text is gathered and printed in larger pieces; flushing at half the buffer leaves room for
    // the next line.
    if (len >= kFlushAt) {
      ose::dbgprintf("%s", buf);
      len = 0;
      buf[0] = '\0';
    }
  }
  if (len) ose::dbgprintf("%s", buf);
  modheap::Free(buf);
  return iNumBBQEntries;
}

// Turns a setting into a scheme object: the setting gives an id, the id a query function, and that
// function the name and the constructor. Each step that fails raises an error and returns null.
BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, char* setting_name) {
  char name[100];
  // A null setting name selects the default setting. The copy holds at most 99 characters, and a
  // longer name is looked up in its shortened form.
  std::snprintf(name, sizeof name, "%s", setting_name ? setting_name : kDefaultSchemeSetting);
  FlashProgAPI* api = params->flashapi_p;
  char msg[200];

  u32 id = 0;
  if (!api->SFValueGet(name, &id)) {
    std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
    Raise(bbm_err::kParameter, __LINE__, msg);
    return nullptr;
  }
  const BBQueryFunc fn = FindScheme(id);
  if (!fn) {
    char what[120];
    std::snprintf(what, sizeof what, "Unsupported %s", name);
    std::snprintf(msg, sizeof msg, "%s ID=0x%2X", what, static_cast<unsigned>(id));
    Raise(bbm_err::kParameter, __LINE__, msg);
    return nullptr;
  }
  void* scheme_name = nullptr;
  if (!fn(BB_QUERY_SCHEME_NAME, &scheme_name) || !scheme_name) {
    Raise(bbm_err::kParameter, __LINE__, "Error querying BadBlocking Scheme");
    return nullptr;
  }
  // Logged before the constructor runs, so the log names the scheme even when construction fails.
  std::snprintf(msg, sizeof msg, "Bad blocking scheme = %s", static_cast<const char*>(scheme_name));
  api->EvtLogWrite(msg);
  void* ctr = nullptr;
  if (!fn(BB_QUERY_SCHEME_CTR, &ctr) || !ctr) {
    Raise(bbm_err::kParameter, __LINE__, "Error constructing BadBlocking Scheme");
    return nullptr;
  }
  return reinterpret_cast<BBSchemeCtr>(ctr)(params);
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, BBQueryFunc* out) {
  *out = FindScheme(static_cast<u32>(id));
  return *out != nullptr;
}

// Unlike QueryId, this calls fn without a null test, so the caller must pass a function obtained
// from a successful lookup.
bool BadBlockMgr::BBSchemeGetName(BBQueryFunc fn, const char** out) {
  *out = nullptr;
  void* v = nullptr;
  const bool ok = fn(BB_QUERY_SCHEME_NAME, &v);
  *out = static_cast<const char*>(v);
  return ok && *out != nullptr;
}

// True says that the constructor was called, not that it produced an object, so *out needs its own
// null test. On false *out is not written.
bool BadBlockMgr::BBSchemeContruct(BBQueryFunc fn, BB_SCHEME_PARAMS* params, BadBlockMgr** out) {
  void* ctr = nullptr;
  if (!fn(BB_QUERY_SCHEME_CTR, &ctr) || !ctr) return false;
  *out = reinterpret_cast<BBSchemeCtr>(ctr)(params);
  return true;
}
