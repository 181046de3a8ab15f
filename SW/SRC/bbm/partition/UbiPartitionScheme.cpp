#include "bbm/partition/UbiPartitionScheme.h"

#include <cstdio>
#include <cstring>

#include "bbm/BBMErrors.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kNoMemory[] = "No Enough memory allocated";
}  // namespace

void UbiPartitionScheme::Raise(u32 code, int line, const char* text) const {
  bbm_err::Raise(Var().file, code, static_cast<u16>(line), text);
}

bool UbiPartitionScheme::AllocPage(HostMem<unsigned char>& page, int line) {
  if (!page.Alloc(m_flashapi_p, m_page_sz_bytes)) {
    m_refusal.Raise(Var().file, static_cast<u16>(line), kNoMemory);
    return false;
  }
  std::memset(page, 0xFF, m_page_sz_bytes);
  return true;
}

void UbiPartitionScheme::Initialize() {
  const Variant& v = Var();
  ose::dbgprintf("%s::Initialize\n", v.class_name);
  BadBlockMgr::Initialize();
  m_refusal.Clear();
  std::memset(m_Blank_info, 0, sizeof m_Blank_info);
  blankdatacheck = 0;
  currentblocknum = 0;
  m_ImageShort = false;
  if (v.blank_state_trace)
    ose::dbgprintf("blankdatacheck == %d, currentblocknum == %d\n", static_cast<int>(blankdatacheck),
                   static_cast<int>(currentblocknum));
  m_HdrBlocks = ubi::UbiImageHeader::kHeaderBlocks;
  // A refused table leaves no partitions: every block below is left out.
  m_header.Load(m_flashapi_p, m_dev_blocks, m_img_blocks, m_dev_word_size == 2, v.file, v.indexed_flags,
                v.boot_block0 ? 1 : 0);
  m_tot_img_blks = m_tot_real_img_blks = m_header.DataEnd();
  ose::dbgprintf("m_tot_real_img_blks = %d\n", static_cast<int>(m_tot_real_img_blks));

  // Block 1 is left out with the header block where block 0 is the boot page;
  // the data of a plain first partition keep the host's choice for it.
  const bool block1_selected = v.boot_block0 && m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, 1);
  const u32 lead = v.boot_block0 ? m_HdrBlocks + 1 : m_HdrBlocks;
  for (u32 b = 0; b < lead && b < m_img_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
  AnnounceSpareRanges();
  if (v.boot_block0 && m_header.Count() > 0) {
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
    if (block1_selected && !m_header.IsUbi(0)) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 1, true);
    m_flashapi_p->SectorSelectUpdate();
  }
  for (u32 p = 0; p < m_header.Count(); ++p)
    ose::dbgprintf(v.blank_info_fmt, static_cast<int>(p), static_cast<int>(m_Blank_info[p].start),
                   static_cast<int>(m_Blank_info[p].end));
  ose::dbgprintf("m_tot_img_blks = %d\n", static_cast<int>(m_tot_img_blks));
  ose::dbgprintf("m_tot_real_img_blks = %d\n", static_cast<int>(m_tot_real_img_blks));
  for (u32 b = m_tot_img_blks; b < m_img_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();

  bool no_memory = false;
  for (HostMem<u32>& map : m_dwBlockMap) {
    if (!map && m_img_blocks <= 0x3FFFFFFFu) map.Alloc(m_flashapi_p, m_img_blocks);
    if (map)
      std::memset(map, 0xFF, static_cast<size_t>(m_img_blocks) * 4);
    else
      no_memory = true;
  }
  if (no_memory) Raise(bbm_err::kParameter, __LINE__, kNoMemory);

  for (u32 p = 0; p < m_header.Count(); ++p) {
    if (!m_header.IsUbi(p)) {
      if (v.boot_block0) ose::dbgprintf("UBIFSNONE[%d]\n", static_cast<int>(p));
      continue;
    }
    HostMem<unsigned char>& page = m_pUBIHdrPage[p];
    if (page && !ReloadsHeaderPages()) continue;
    if (!page && !AllocPage(page, __LINE__)) continue;
    // A page that could not be filled is not handed out.
    if (!LoadHeaderPage(p, page)) page.reset();
  }
  if (!m_pBlankPage) AllocPage(m_pBlankPage, __LINE__);
  ose::dbgprintf("%s", v.loaded_line);
}

void UbiPartitionScheme::AnnounceSpareRanges() {
  const Variant& v = Var();
  for (u32 p = 0; p < m_header.Count(); ++p) {
    if (!m_header.IsUbi(p)) continue;
    const ubi::PartitionRecord& r = m_header.Part(p);
    for (u32 b = ubi::UbiImageHeader::FirstDataBlock(r); b < ubi::UbiImageHeader::DataBlockEnd(r); ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    m_flashapi_p->SectorSelectUpdate();
    const u32 spare = r.PSize - r.LSize;  // the table refuses PSize < LSize
    const u64 st = m_tot_img_blks;
    u64 end = st + spare;  // the table keeps the totals within 32 bits
    if (v.short_image_block0 && end > m_img_blocks) {
      m_ImageShort = true;
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
      m_flashapi_p->SectorSelectUpdate();
      end = m_img_blocks;
    }
    if (st >= m_img_blocks) Raise(bbm_err::kAssert, __LINE__, v.dwst_assert);
    // A range that ends exactly at the image end fits.
    if (end > m_img_blocks) Raise(bbm_err::kAssert, __LINE__, v.dwend_assert);
    const u32 s = static_cast<u32>(st < m_img_blocks ? st : m_img_blocks);
    const u32 e = static_cast<u32>(end < m_img_blocks ? end : m_img_blocks);
    m_Blank_info[p] = {s, e};
    ose::dbgprintf("ubi: %d, dwSt = %d, PSize = %d, LSize = %d, dwEnd = %d\n", static_cast<int>(p),
                   static_cast<int>(st), static_cast<int>(r.PSize), static_cast<int>(r.LSize), static_cast<int>(end));
    for (u32 b = s; b < e; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    m_flashapi_p->SectorSelectUpdate();
    m_tot_img_blks += spare;
  }
}

u32 UbiPartitionScheme::MapEntry(int dut, u32 blk) const {
  if (dut < 0 || dut >= MAX_SOCKET_NUM || !m_dwBlockMap[dut] || blk >= m_img_blocks) return kNoBlock;
  return m_dwBlockMap[dut][blk];
}

int UbiPartitionScheme::BlockNumTranslate(u32 blk, u32* phys) {
  const Variant& v = Var();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    phys[d] = MapEntry(d, blk);
    const bool trace = v.translate_trace == TRACE_LAST_TEN ? (u64{blk} + 10 > m_tot_img_blks && blk < m_tot_img_blks)
                                                            : (v.translate_trace == TRACE_BLOCKS_1_TO_29 &&
                                                               blk >= 1 && blk <= 29);
    if (trace)
      ose::dbgprintf("skt = %d, blk = %d, actual blk = %d\n", static_cast<int>(SocketNumChange(d + 1)),
                     static_cast<int>(blk), static_cast<int>(phys[d]));
  }
  return 0;
}

int UbiPartitionScheme::BadBlocksReadNotify() {
  if (Var().notify_trace) ose::dbgprintf("%s::BadBlocksReadNotify\n", Var().class_name);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0 && m_header.Refusal()[0]) result = RefuseAllSockets(m_header.Refusal());
  if (result == 0 && m_refusal.Refused()) result = RefuseAllSockets(m_refusal.Text());
  if (result == 0) {
    MapBlocks();
    // A socket without a map has no block for any data: it fails here.
    for (int d = 0; d < MAX_SOCKET_NUM && result == 0; ++d)
      if (!m_dwBlockMap[d] && (ActiveDUTMask() & (1u << d))) result = FailSocket(d, kNoMemory);
  }
  blankdatacheck = 0;
  currentblocknum = 0;
  return result;
}

void UbiPartitionScheme::MapBlocks() {
  ose::dbgprintf("%s::MapBlocks \n", Var().class_name);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    BeforeMapping(d);
    if (m_dwBlockMap[d]) {
      std::memset(m_dwBlockMap[d], 0xFF, static_cast<size_t>(m_img_blocks) * 4);
      for (u32 p = 0; p < m_header.Count(); ++p) MapData(d, p);
      // The spare blocks follow the image data, partition after partition.
      u32 first = m_header.DataEnd();
      for (u32 p = 0; p < m_header.Count(); ++p) {
        if (!m_header.IsUbi(p)) continue;
        MapSpare(d, p, first);
        first += m_header.Part(p).PSize - m_header.Part(p).LSize;
      }
    }
    AfterMapping(d);
  }
}

void UbiPartitionScheme::MapData(int d, u32 p) {
  const ubi::PartitionRecord& r = m_header.Part(p);
  const u32 phy_end = r.PStart + r.PSize;  // within the device: the table checks it
  if (ListedIn(d, r.PStart, phy_end) > r.PSize - r.LSize) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on SKT %d \n", static_cast<int>(p),
                  static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))));
    FailSocket(d, msg);
  }
  const u32 log_block = ubi::UbiImageHeader::FirstDataBlock(r);
  const u32 log_end = ubi::UbiImageHeader::DataBlockEnd(r);  // within the image: the table checks it
  ose::dbgprintf("part: %d, logBlock = %d, logEnd = %d, PhyBlock = %d, phyEnd = %d\n", static_cast<int>(p),
                 static_cast<int>(log_block), static_cast<int>(log_end), static_cast<int>(r.PStart),
                 static_cast<int>(phy_end));
  // log_end is exclusive: data up to the device's last block fit, and a
  // partition left unmapped for it would lose all its data.
  if (log_end > m_dev_blocks) {
    Raise(bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
    if (Var().endpart_skips) return;
  }
  // The l-th good block from PStart; a socket short of good blocks runs on
  // past the partition (it has been failed above), never past the device.
  for (u32 l = log_block; l < log_end; ++l) {
    const u64 ph = SkipWalk(d, r.PStart + (l - log_block), r.PStart);
    m_dwBlockMap[d][l] = ph < m_dev_blocks ? static_cast<u32>(ph) : kNoBlock;
  }
}

void UbiPartitionScheme::MapSpare(int d, u32 p, u32 first) {
  const ubi::PartitionRecord& r = m_header.Part(p);
  const u32 spare = r.PSize - r.LSize;
  const u64 phy_end = u64{r.PStart} + r.PSize;
  ose::dbgprintf("ubi: %d, dwSt = %d, dwNextSt = %d\n", static_cast<int>(p), static_cast<int>(first),
                 static_cast<int>(first + spare));
  for (u32 i = 0; i < spare; ++i) {
    const u64 l = u64{first} + i;
    if (l >= m_img_blocks) break;  // the image holds no logical block for the rest
    const u64 ph = SkipWalk(d, r.PStart + r.LSize + i, r.PStart);
    if (ph < phy_end) {
      m_dwBlockMap[d][l] = static_cast<u32>(ph);
      continue;
    }
    ose::dbgprintf("m_dwBlockMap[%d][%d] = %d --> ", d, static_cast<int>(l), static_cast<int>(ph));
    m_dwBlockMap[d][l] = kNoBlock;
    ose::dbgprintf("m_dwBlockMap[%d][%d] = %d\n", d, static_cast<int>(l), static_cast<int>(kNoBlock));
  }
}

u32 UbiPartitionScheme::SpareRangeOf(u32 blk) const {
  for (u32 p = 0; p < m_header.Count(); ++p)
    if (m_header.IsUbi(p) && m_Blank_info[p].start <= blk && blk < m_Blank_info[p].end) return p;
  return kMaxPartitions;
}

bool UbiPartitionScheme::IsBlankPage(const unsigned char* page) const {
  return page && m_pBlankPage && std::memcmp(page, m_pBlankPage, m_page_sz_bytes) == 0;
}

void UbiPartitionScheme::GiveNothing(DATA_MODE_E& mode, unsigned char* data[4]) {
  mode = DATA_MODE_COMMON;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
}

void UbiPartitionScheme::GiveToMapped(u32 blk, u32 page_no, unsigned char* page, bool spare_text, DATA_MODE_E& mode,
                                      unsigned char* data[4]) const {
  mode = DATA_MODE_COMMON;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = page;
    if (MapEntry(d, blk) != kNoBlock) continue;
    mode = DATA_MODE_PER_DUT;
    data[d] = nullptr;
    const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(d + 1)));
    if (spare_text)
      ose::dbgprintf("Skip to program on skt %d: block_num == %d && page_num == %d\n", skt, static_cast<int>(blk),
                     static_cast<int>(page_no));
    else
      ose::dbgprintf("Skip to program : block_num == %d && page_num == %d on Skt = %d\n", static_cast<int>(blk),
                     static_cast<int>(page_no), skt);
  }
}

int UbiPartitionScheme::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  if (info.data_source == DATA_SOURCE_PSEUDO) {
    AnswerPseudoWindow(blk, page, mode, data, info);
    return 0;
  }
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // The lookup found no image page (error 40 raised): nothing to give.
  if (!data[0]) {
    GiveNothing(mode, data);
    return 0;
  }
  const unsigned char* image = data[0];
  PageData(blk, page, mode, data);
  if (mode == DATA_MODE_COMMON && data[0] != image) {
    mode = DATA_MODE_PER_DUT;
    for (int d = 1; d < MAX_SOCKET_NUM; ++d) data[d] = data[0];
  }
  if (mode == DATA_MODE_PER_DUT) {
    m_last_per_dut.blk = blk;
    m_last_per_dut.page = page;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) m_last_per_dut.data[d] = data[d];
  }
  return 0;
}

// The streaming path asks again for a page given per socket, over a one-page
// window of its own: the same answer, its page built into that window.
void UbiPartitionScheme::AnswerPseudoWindow(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  if (blk != m_last_per_dut.blk || page != m_last_per_dut.page) {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_PER_DUT;
  const unsigned char* built = nullptr;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = m_last_per_dut.data[d];
    if (!built) built = data[d];
  }
  const u64 room = info.beg_data_p && info.end_data_p >= info.beg_data_p
                       ? static_cast<u64>(info.end_data_p - info.beg_data_p) + 1
                       : 0;
  if (room < m_page_sz_bytes) return;
  if (built)
    std::memcpy(info.beg_data_p, built, m_page_sz_bytes);
  else
    std::memset(info.beg_data_p, 0xFF, m_page_sz_bytes);
}

void UbiPartitionScheme::PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) {
  if (blk < m_tot_real_img_blks) {
    for (u32 p = 0; p < m_header.Count(); ++p) {
      const ubi::PartitionRecord& r = m_header.Part(p);
      if (!m_header.IsUbi(p) || blk < ubi::UbiImageHeader::FirstDataBlock(r) ||
          blk >= ubi::UbiImageHeader::DataBlockEnd(r))
        continue;
      if (currentblocknum != blk) {
        currentblocknum = 0;
        blankdatacheck = 0;
      }
      unsigned char* chosen = data[0];
      if (page == 0 && IsBlankPage(data[0])) {
        chosen = m_pUBIHdrPage[p];
        blankdatacheck = 1;
        currentblocknum = blk;
      } else if (blankdatacheck == 1 && currentblocknum == blk && page != 0) {
        chosen = nullptr;  // the rest of an erased data block stays erased
      }
      GiveToMapped(blk, page, chosen, false, mode, data);
      return;
    }
    return;
  }
  if (blk > m_tot_img_blks) return;
  const u32 p = SpareRangeOf(blk);
  if (p == kMaxPartitions) return;
  if (page == 0 && IsBlankPage(data[0]))
    GiveToMapped(blk, page, m_pUBIHdrPage[p], true, mode, data);
  else
    GiveNothing(mode, data);
}

bool UbiPartitionScheme::ReadImageSequence(u32 p, unsigned char seq[4]) {
  const u64 at = u64{ubi::UbiImageHeader::FirstDataBlock(m_header.Part(p))} * m_pages_per_blk * m_page_sz_bytes + 24;
  void* dst = seq;
  if (at + 4 > 0xFFFFFFFFull || m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dst, 4) != 4) {
    m_refusal.Raise(Var().file, __LINE__, "Image Error: UBI image sequence could not be read.");
    return false;
  }
  ose::dbgprintf("UBI[%d]'s img_seq = %02X%02X%02X%02X\n", static_cast<int>(p), seq[0], seq[1], seq[2], seq[3]);
  return true;
}

bool UbiPartitionScheme::ReadHeaderPage(u64 at, unsigned char* page) {
  void* dst = page;
  if (at + m_page_sz_bytes > 0xFFFFFFFFull ||
      m_flashapi_p->ImageBufGet(static_cast<u32>(at), &dst, m_page_sz_bytes) != m_page_sz_bytes) {
    m_refusal.Raise(Var().file, __LINE__, "Image Error: UBI header page could not be read.");
    return false;
  }
  return true;
}

// Where block 0 is the boot page, the header blocks share the lead with it.
// A spare block's stand-in gets at most the partition's header page in page 0.
bool UbiPartitionScheme::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  const bool header = !Var().boot_block0 && m_HdrBlocks;
  if (header && k == 0) {
    *out = {0, m_HdrBlocks, 0, m_pages_per_blk, "the image header: read by the scheme, not programmed"};
    return true;
  }
  u32 n = header ? 1 : 0;
  for (u32 p = 0; p < m_header.Count(); ++p) {
    const u32 end = m_Blank_info[p].end < m_tot_img_blks + 1 ? m_Blank_info[p].end : m_tot_img_blks + 1;
    if (!m_header.IsUbi(p) || m_Blank_info[p].start >= end || n++ != k) continue;
    *out = {m_Blank_info[p].start, end - m_Blank_info[p].start, 0, m_pages_per_blk,
            "the spare blocks' stand-ins: only their header page is programmed"};
    return true;
  }
  return false;
}
