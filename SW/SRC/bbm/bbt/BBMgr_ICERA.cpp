/*
 * Lays out a boot area whose header blocks describe, per socket, where the boot copies landed and
 * which blocks are bad, and reads those bitmaps back. Initialize turns the host's settings into
 * block ranges and must succeed before header pages are built; what it refuses is reported to
 * every socket by BadBlocksReadNotify. Translation then skips bad blocks inside each range, and
 * PageDataGet uses the same translation to fill the header pages. In the other direction, the
 * BB_Table methods check each stored bitmap page with the same CodePage and merge it into
 * m_BadBlockInfo_p. Page building and table reading share m_pCodedPage as their work buffer.
 */
#include "bbm/bbt/BBMgr_ICERA.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/bbt/IceraCodes.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BBM ICERA", 0x98, "..\\BBMgr_ICERA", &BBMgr_ICERA::Construct)

namespace {
const char kNoMemory[] = "Malloc is not successful.";
const char* const kStartNames[BBMgr_ICERA::kFSParts] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
const char* const kBlockNames[BBMgr_ICERA::kFSParts] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};
constexpr u32 kFragment = 528;
}  // namespace

const BBMgr_ICERA::Options BBMgr_ICERA::kPlain = {
    .name = "BBMgr_ICERA", .last_copy_block = false, .four_bit_code = false};

BBMgr_ICERA::~BBMgr_ICERA() { ose::dbgprintf("%s: dtor\n", m_opt->name); }

BadBlockMgr* BBMgr_ICERA::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ICERA>(params); }

// A start at or past the programmed blocks marks a partition as unused; Initialize gives that
// start to each later partition without a valid setting.
bool BBMgr_ICERA::FSPartUsed(u32 i) const {
  return m_dwFSPartStart[i] < PlainSkipBlocks() && m_dwFSPartBlocks[i] != 0;
}

int BBMgr_ICERA::FindFSPartition(int blk) const {
  // A negative blk becomes a huge unsigned number and so falls in no partition; the 64-bit sum
  // below keeps start plus length from wrapping.
  const u64 b = static_cast<u32>(blk);
  for (u32 i = 0; i < kFSParts; ++i)
    if (FSPartUsed(i) && b >= m_dwFSPartStart[i] && b < u64{m_dwFSPartStart[i]} + m_dwFSPartBlocks[i])
      return static_cast<int>(i);
  return -1;
}

// Reads the settings, allocates the buffers, then checks and derives the layout from front to
// back. A refused range check returns early with m_layout_ok still false, so PageDataGet leaves
// the header pages as the base class gave them. A failed allocation is also recorded as a refusal,
// but the layout is still worked out.
void BBMgr_ICERA::Initialize() {
  ose::dbgprintf("%s::Initialize ()\n", m_opt->name);
  ose::dbgprintf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n",
                 static_cast<int>(m_mainarea_sz_bytes), static_cast<int>(m_spare_sz_bytes),
                 static_cast<int>(m_page_sz_bytes));
  BadBlockMgr::Initialize();
  FlashProgAPI* api = m_flashapi_p;
  m_layout_ok = false;
  m_refusal = nullptr;
  m_served.Forget();
  // These defaults are set again on each call, so a value from an earlier job does not survive
  // where the host lookup leaves the variable alone.
  m_dwNumHeaderCpy = 4;
  m_dwBootCodeBlocks = 1;
  m_dwBootCodeCopies = 4;
  m_dwImageFSStartBlock = 16;
  m_dwMaxBBallowedWithinHeaderArea = 0;
  api->SFValueGet("ICERA: Header Copies", &m_dwNumHeaderCpy);
  api->SFValueGet("ICERA: Boot Code Blocks", &m_dwBootCodeBlocks);
  api->SFValueGet("ICERA: Boot Code Copies", &m_dwBootCodeCopies);
  api->SFValueGet("ICERA: Filesystem Start Block", &m_dwImageFSStartBlock);
  api->SFValueGet("ICERA: Max BB in Header Area", &m_dwMaxBBallowedWithinHeaderArea);

  // Every buffer is there before any check can end Initialize: the scan and
  // the page building use them whatever the settings were.
  bool mem_ok = true;
  for (int s = 0; s < 4; ++s) {
    HostMem<u8>* const pages[3] = {&m_pHeaderPage[s], &m_pBitmapPage[s], &m_pCodedPage[s]};
    for (HostMem<u8>* b : pages)
      if (!b->get() && !b->Alloc(api, m_page_sz_bytes)) mem_ok = false;
  }
  if (!mem_ok) Refuse(__LINE__, kNoMemory);
  if (!m_BadBlockInfo_p && !m_BadBlockInfo_p.Alloc(api, m_dev_blocks ? m_dev_blocks : 1)) {
    SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: m_BadBlockInfo_p");
    // Without it the bad blocks the devices' headers record are not known.
    if (!m_refusal) m_refusal = "assert failed: m_BadBlockInfo_p";
  }

  const u32 H = m_dwNumHeaderCpy;
  const u32 F = m_dwImageFSStartBlock;
  const u32 N = NumBlocksProgGet();
  // At least two header copies must remain after the allowed bad ones: with 4 copies, 2 bad blocks
  // pass and 3 are refused. The 64-bit sum keeps a setting of 0xFFFFFFFF from wrapping to 0 and
  // passing.
  if (u64{m_dwMaxBBallowedWithinHeaderArea} + 1 >= H) {
    Refuse(__LINE__, "Too many BB allowed in header area!");
    return;
  }
  // Header blocks are read back and rebuilt in place: they must lie among
  // the blocks programmed.
  if (H > N) {
    Refuse(__LINE__, "Parameter out of range: ICERA: Header Copies ");
    return;
  }

  for (u32 i = 0; i < kFSParts; ++i) {
    u32 start = F;
    if (i > 0) {
      start = N;
      u32 v = 0;
      // Starts must rise strictly and lie below N. Once one partition falls back to N, no later
      // start can be both above N and below it, so all the following ones are unused too.
      if (api->SFValueGet(kStartNames[i], &v) && v > m_dwFSPartStart[i - 1] && v < N) start = v;
    }
    m_dwFSPartStart[i] = start;
    const u32 room = start < N ? N - start : 0;
    u32 blocks = room;
    u32 v = 0;
    // A size of zero, or one that reaches the end, means everything up to N: with N = 1000 and a
    // start of 16, the partition gets 984 blocks.
    if (api->SFValueGet(kBlockNames[i], &v) && v != 0 && v < room) blocks = v;
    m_dwFSPartBlocks[i] = blocks;
  }
  // The gap up to the next used partition is what a partition may lose to bad blocks. Start 16
  // with 100 blocks and a next start of 120 gives 120 - 116 = 4. The last used partition has no
  // successor and keeps m_blk_bad_max.
  for (u32 j = 0; j < kFSParts; ++j) {
    m_dwFSPartMaxBB[j] = m_blk_bad_max;
    if (!FSPartUsed(j)) continue;
    for (u32 k = 0; k < kFSParts; ++k) {
      if (!FSPartUsed(k) || m_dwFSPartStart[k] <= m_dwFSPartStart[j]) continue;
      const long long gap =
          static_cast<long long>(m_dwFSPartStart[k]) - (static_cast<long long>(m_dwFSPartStart[j]) + m_dwFSPartBlocks[j]);
      if (gap < 0) {
        ose::dbgprintf("ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n",
                       static_cast<int>(j), static_cast<int>(m_dwFSPartStart[j]), static_cast<int>(m_dwFSPartBlocks[j]),
                       static_cast<int>(gap));
        ose::dbgprintf("ERROR, next FS partition[#%d], start blok = #%d\n", static_cast<int>(k),
                       static_cast<int>(m_dwFSPartStart[k]));
        // An overlap raises the error without refusing the job; the partition is then allowed no
        // bad block at all.
        SchemeRaise(bbm_err::kParameter, __LINE__, "FS partition settings overlapped!");
        m_dwFSPartMaxBB[j] = 0;
      } else {
        m_dwFSPartMaxBB[j] = static_cast<u32>(gap);
      }
      // Used partitions are in ascending order, so the first one with a higher start is the direct
      // neighbour and the search ends there.
      break;
    }
  }

  // With the defaults the boot copies end at 4 + 1 * 4 = 8, so a file system at block 16 leaves 8
  // spare blocks. The product is taken in 64 bits so that large settings cannot wrap below F.
  const u64 boot_end = u64{H} + u64{m_dwBootCodeBlocks} * m_dwBootCodeCopies;
  if (F < boot_end) {
    Refuse(__LINE__, "Filesystem start block error");
    return;
  }
  m_dwBootAreaSpare = static_cast<u32>(F - boot_end);

  // Only blocks on the device are deselected: a start block near the end of
  // the 32-bit range would otherwise walk the host through billions of calls.
  const u32 spare_end = F < m_dev_blocks ? F : m_dev_blocks;
  // The spare blocks hold no image blocks of their own; they are the room into which boot copies
  // move when blocks below them are bad.
  for (u32 b = F - m_dwBootAreaSpare; b < spare_end; ++b)
    api->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  // Blocks that belong to no partition are deselected as well, which leaves the gaps free for the
  // skipping of the partition before them.
  for (u32 b = F; b < N; ++b)
    if (FindFSPartition(static_cast<int>(b)) < 0) api->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  for (u32& n : m_bad_blk_cnt) n = 0;

  m_dwRBAStart = m_dev_blocks - m_blk_bad_max;
  m_dwRBABlocks = m_blk_bad_max;
  m_dwUBAStart = 0;
  if (m_img_blocks > m_dev_blocks) SchemeRaise(bbm_err::kParameter, __LINE__, "Image blks exceed device blks");
  if (m_dwUBAStart >= m_dev_blocks) SchemeRaise(bbm_err::kParameter, __LINE__, "UBA area exceeds device size.");
  // If m_blk_bad_max exceeds the device, the subtraction for m_dwRBAStart has wrapped; this 64-bit
  // sum then passes the device size and raises the error. Otherwise the sum equals the device size
  // exactly.
  if (u64{m_dev_blocks} < u64{m_dwRBAStart} + m_dwRBABlocks)
    SchemeRaise(bbm_err::kParameter, __LINE__, "RBA area exceeds device size.");
  if (m_dwRBAStart <= m_dwUBAStart && u64{m_dwUBAStart} <= u64{m_dwRBAStart} + m_dwRBABlocks)
    SchemeRaise(bbm_err::kParameter, __LINE__, "UBA start block is in RBA area.");
  m_dwUBABlocks = m_dwUBAStart < m_dwRBAStart ? m_img_blocks - m_dwRBABlocks : m_img_blocks;
  api->SectorSelectUpdate();

  ose::dbgprintf("%s:\n", m_opt->name);
  ose::dbgprintf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n", static_cast<int>(H),
                 static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
  ose::dbgprintf("m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n",
                 static_cast<int>(m_dwBootCodeBlocks), static_cast<int>(m_dwBootCodeCopies), static_cast<int>(F));
  for (u32 i = 0; i < kFSParts; ++i)
    if (FSPartUsed(i))
      ose::dbgprintf("FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n",
                     static_cast<int>(i), static_cast<int>(m_dwFSPartStart[i]), static_cast<int>(m_dwFSPartBlocks[i]),
                     static_cast<int>(m_dwFSPartMaxBB[i]));
  // Set last, so that it is true only when every check that returns early has passed.
  m_layout_ok = true;
}

void BBMgr_ICERA::Refuse(int line, const char* text) {
  SchemeRaise(bbm_err::kParameter, line, text);
  if (!m_refusal) m_refusal = text;
}

// Header blocks stay in place even when bad, because their position is what BB_TableQueryPage
// reads back. Boot blocks skip from H and file-system blocks from their own partition's start, so
// a bad block in one range never shifts the next. With H = 4 and block 5 bad, logical 4, 5, 6 go
// to 4, 6, 7.
int BBMgr_ICERA::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < 4; ++s) phys[s] = blk;
  const u32 H = m_dwNumHeaderCpy;
  const u32 F = m_dwImageFSStartBlock;
  if (blk < H) return 0;
  if (blk < F) return BlockNumTranslate_Skip(blk, phys, H);
  const int p = FindFSPartition(static_cast<int>(blk));
  return BlockNumTranslate_Skip(blk, phys, p < 0 ? F : m_dwFSPartStart[p]);
}

// Checks for each socket that every range has enough good blocks for the skipping in
// BlockNumTranslate. A nonzero result from FailSocket ends the whole check; after a zero result
// the next socket is looked at.
int BBMgr_ICERA::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const u32 H = m_dwNumHeaderCpy;
  const u32 F = m_dwImageFSStartBlock;
  char line[128];
  for (int i = 0; i < 4 && r == 0; ++i) {
    const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(i + 1)));
    const u32 header = ListedIn(i, 0, H);
    const u32 boot = ListedIn(i, H, F);
    if (header > m_dwMaxBBallowedWithinHeaderArea) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within header copy area on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(header), skt, static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
      r = FailSocket(i, line);
      continue;
    }
    if (boot > m_dwBootAreaSpare) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within boot code copy area on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(boot), skt, static_cast<int>(m_dwBootAreaSpare));
      r = FailSocket(i, line);
      continue;
    }
    for (u32 p = 0; p < kFSParts && r == 0; ++p) {
      if (!FSPartUsed(p)) continue;
      const u64 from = m_dwFSPartStart[p];
      // The range includes the gap behind the partition, since displaced blocks end up there. With
      // start 16, 100 blocks and 4 allowed, blocks 16 to 119 are counted, and a fifth bad one
      // would leave only 99 for 100.
      const u32 n = ListedIn(i, from, from + m_dwFSPartBlocks[p] + m_dwFSPartMaxBB[p]);
      if (static_cast<int>(n) <= static_cast<int>(m_dwFSPartMaxBB[p])) continue;
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within FS partition(%d) on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(n), static_cast<int>(p), skt, static_cast<int>(m_dwFSPartMaxBB[p]));
      r = FailSocket(i, line);
    }
  }
  return r;
}

bool BBMgr_ICERA::PageBuffersReady() const {
  for (int s = 0; s < 4; ++s)
    if (!m_pHeaderPage[s] || !m_pBitmapPage[s] || !m_pCodedPage[s]) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      return false;
    }
  return true;
}

// Writes each fragment's code into the spare area at 16 * j + 8. Fragments run over the raw page,
// so with 2048 + 64 bytes the fourth covers 1584 to 2111 and contains the codes of the first
// three. They must therefore be written in ascending order.
void BBMgr_ICERA::CodePage(u8* page) const {
  const u32 k = m_page_sz_bytes / kFragment;
  for (u32 j = 0; j < k; ++j) {
    const u64 at = u64{m_mainarea_sz_bytes} + 16u * j + 8u;
    if (!m_opt->four_bit_code) {
      if (at + 2 > m_page_sz_bytes) break;
      // The last fragment contains its own code bytes, so they are zeroed first; the result would
      // otherwise depend on what was there before, and the check on reading back would not match.
      page[at] = page[at + 1] = 0;
      bo::PutLE16(page + at, icera::mphalnand_ECCCalculate(page + kFragment * j, kFragment));
    } else {
      if (at + 8 > m_page_sz_bytes) break;
      u32 parity[2];
      // The last fragment is 8 bytes shorter to leave out its own parity: in a 2112-byte page it
      // covers 1584 to 2103, and the parity starts at 2104.
      icera::CalculateParity(page + kFragment * j, j + 1 == k ? kFragment - 8 : kFragment, parity);
      bo::PutLE32(page + at, parity[0]);
      bo::PutLE32(page + at + 4, parity[1]);
    }
  }
}

void BBMgr_ICERA::BuildHeaderPage(int s, u32 h, const u8* image) {
  u8* p = m_pHeaderPage[s];
  if (image) std::memcpy(p, image, m_page_sz_bytes);
  else std::memset(p, 0xFF, m_page_sz_bytes);
  if (m_page_sz_bytes < 60) return;
  const bool wide = m_dev_word_size == 2;
  // The fields below sit at byte offsets, so a 16-bit device's page is swapped to byte order first
  // and swapped back at the end.
  if (wide) BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 16);
  const u32 H = m_dwNumHeaderCpy;
  bo::PutLE32(p + 16, m_dev_blocks);
  bo::PutLE32(p + 20, h & 0xFFu);
  for (u32 k = 0; k < 4; ++k) {
    u32 out[4];
    // Stores the physical block of each of the four copies on this socket. With H = 4, one block
    // per copy and block 5 bad, the entries are 4, 6, 7 and 8.
    BlockNumTranslate_Skip(H + k * m_dwBootCodeBlocks, out, H);
    bo::PutLE32(p + 24 + 4 * k, out[s]);
  }
  if (m_opt->last_copy_block) {
    u32 out[4];
    BlockNumTranslate_Skip(H + 4 * m_dwBootCodeBlocks - 1, out, H);
    bo::PutLE32(p + 56, out[s]);
  }
  // Comes after all other fields because the checksum covers bytes 4 to 59.
  bo::PutLE32(p, icera::CalculateChecksumI4(p + 4, 56));
  if (wide) BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 16);
}

// Sets one bit per listed bad block, lowest bit first: block 19 is bit 3 of byte 2.
// BB_TableAnalyzeResult decodes the same order.
void BBMgr_ICERA::BuildBitmapPage(int s) {
  u8* p = m_pBitmapPage[s];
  std::memset(p, 0, m_mainarea_sz_bytes);
  std::memset(p + m_mainarea_sz_bytes, 0xFF, m_page_sz_bytes - m_mainarea_sz_bytes);
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    // A block past what the main area can show has no bit.
    if (b / 8 < m_mainarea_sz_bytes) p[b / 8] = static_cast<u8>(p[b / 8] | 1u << (b % 8));
  }
  if (m_dev_word_size == 2) BBMgr_SwapEndian(p, m_page_sz_bytes, nullptr, 16);
}

int BBMgr_ICERA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  // Forgotten before any return below, so a later second look cannot replay a page from an older
  // call.
  m_served.Forget();
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!m_layout_ok || blk >= m_dwNumHeaderCpy) return r;
  if (page <= 1) {
    mode = DATA_MODE_PER_DUT;
    const bool ready = PageBuffersReady();
    // Saved before the loop, which clears data[0] on its first pass while every socket's header
    // still needs the image.
    const u8* image = data[0];
    for (int s = 0; s < 4; ++s) {
      data[s] = nullptr;
      if (!ready) continue;
      u8* built = m_pHeaderPage[s];
      if (page == 0) {
        BuildHeaderPage(s, blk, image);
      } else {
        BuildBitmapPage(s);
        built = m_pBitmapPage[s];
      }
      u8* c = m_pCodedPage[s];
      // The code goes into a copy, which leaves the built page uncoded.
      std::memcpy(c, built, m_page_sz_bytes);
      const bool wide = m_dev_word_size == 2;
      if (wide) BBMgr_SwapEndian(c, m_page_sz_bytes, nullptr, 16);
      CodePage(c);
      if (wide) BBMgr_SwapEndian(c, m_page_sz_bytes, nullptr, 16);
      data[s] = c;
    }
  }
  // With no bad header blocks allowed, BadBlocksReadNotify already reports a socket that has one,
  // so pages are withheld only when some are permitted.
  if (m_dwMaxBBallowedWithinHeaderArea != 0) {
    for (int s = 0; s < 4; ++s) {
      if (!IsListedBad(s, blk)) continue;
      if (mode == DATA_MODE_COMMON) {
        mode = DATA_MODE_PER_DUT;
        // A common page is first given to all four slots; otherwise the sockets with a good block
        // would lose it when the mode changes.
        for (int t = 1; t < 4; ++t) data[t] = data[0];
      }
      data[s] = nullptr;
    }
  }
  if (mode == DATA_MODE_PER_DUT) m_served.Keep(blk, page, data);
  if (pseudo_window::Is(info) && mode == DATA_MODE_PER_DUT) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return r;
}

// Must run before a new table scan, since BB_TableAnalyzeResult only ever adds bits to the map.
int BBMgr_ICERA::BB_InitialHandleBBMark() {
  m_nBBTFoundIndex = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_ICERA::BB_TableQueryPage(int i, int& blk, int& page) {
  if (i < 0 || static_cast<u32>(i) >= m_dwNumHeaderCpy) return 0;
  blk = i;
  page = 1;
  return 1;
}

// Accepts header copy i only if the bitmap page of every active socket matches its code; 0 means a
// mismatch or a missing buffer.
int BBMgr_ICERA::BB_TableAnalyzeResult(int i, u16** words) {
  if (i < 0 || static_cast<u32>(i) >= m_dwNumHeaderCpy || !words) return 0;
  // Without its buffers the page cannot be checked: it counts as a mismatch.
  HostMem<u8> spare;
  if (!m_BadBlockInfo_p || !spare.Alloc(m_flashapi_p, m_spare_sz_bytes ? m_spare_sz_bytes : 1)) return 0;
  for (int s = 0; s < 4; ++s)
    if (!m_pCodedPage[s]) return 0;
  const u16 active = ActiveDUTMask();
  const u32 main = m_mainarea_sz_bytes;
  for (int s = 0; s < 4; ++s) {
    if (!(active & (1u << s))) continue;
    if (!words[s]) return 0;
    u8* buf = m_pCodedPage[s];
    std::memset(buf, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(words[s]), m_page_size + m_spare_sz, 0);
    BBMgr_SwapEndian(buf, 0, nullptr, 0);
    // The spare bytes as read are set aside, then the code is computed over them. CodePage changes
    // nothing but code bytes, so any difference afterwards is a code mismatch.
    std::memcpy(spare, buf + main, m_spare_sz_bytes);
    CodePage(buf);
    if (std::memcmp(spare, buf + main, m_spare_sz_bytes) != 0) {
      if (!m_opt->four_bit_code) {
        const u32 frags = m_page_sz_bytes / kFragment;
        u32 j = 0;
        while (j + 1 < frags && buf[main + 16 * j + 8] == spare[16 * j + 8] && buf[main + 16 * j + 9] == spare[16 * j + 9]) ++j;
        const u32 at = main + 16 * j + 8;
        ose::dbgprintf("%s::BB_TableAnalyzeResult pageindex = #%d\n", m_opt->name, i);
        ose::dbgprintf("dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", s,
                       static_cast<unsigned>(j), static_cast<int>(at), static_cast<int>(kFragment * j));
        ose::dbgprintf("ecc = 0x%X, realecc = 0x%X\n", static_cast<unsigned>(bo::GetLE16(spare + 16 * j + 8)),
                       static_cast<unsigned>(bo::GetLE16(buf + at)));
      }
      m_flashapi_p->EvtLogWrite("BB_TableAnalyzeResult ECC mismatch!\n");
      return 0;
    }
    std::memcpy(buf + main, spare, m_spare_sz_bytes);
    // Stops at the end of the main area or of the device, and bits past the last block are
    // ignored. Each map byte has one bit per socket: a block bad on sockets 0 and 2 becomes 0x05.
    for (u32 k = 0; k < main && u64{8} * k < m_dev_blocks; ++k)
      for (u32 n = 0; n < 8; ++n)
        if ((buf[k] >> n & 1u) && 8 * k + n < m_dev_blocks)
          m_BadBlockInfo_p[8 * k + n] = static_cast<u8>(m_BadBlockInfo_p[8 * k + n] | 1u << s);
  }
  m_nBBTFoundIndex = i;
  return 1;
}

bool BBMgr_ICERA::BB_GetBadBlockInfo(unsigned char* info) {
  // The table counts only when the last header copy was accepted: with 4 copies the index must be
  // 3. An earlier copy's mismatch is not remembered here.
  if (!info || !m_BadBlockInfo_p || static_cast<long long>(m_nBBTFoundIndex) + 1 != m_dwNumHeaderCpy) return false;
  std::memcpy(info, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}
