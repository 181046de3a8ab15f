/*
 * Gives each socket its own header describing where its bad blocks went, and lets one logical
 * image block carry it. SetUp has to come first, since the other methods read the variant it
 * stores. Initialize sizes the area, allocates buffers and adjusts the block selection;
 * BadBlocksReadNotify then has PlaceSocket choose blocks and BMPBufferGenerate write them into
 * m_pHeaderBuf. BlockNumTranslate and PageDataGet serve those results. A refusal noted in
 * Initialize takes effect in BadBlocksReadNotify, where it fails every socket.
 */
#include "bbm/reserved/FlashFXHeaderModel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ByteOrder.h"
#include "bbm/Crc32.h"
#include "bbm/reserved/NANDCalcSwEcc.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

namespace ffx_header {

u32 Crc32(const u8* data, u32 len) { return crc::Crc32(0xFFFFFFFFu, data, len) ^ 0xFFFFFFFFu; }

void WriteFields(u8* out, const Fields& f) {
  std::memset(out, 0xFF, Size(f.reserved));
  std::memcpy(out, "dBBM5.00", 8);
  bo::PutLE32(out + 8, f.serial);
  bo::PutLE32(out + 12, 12);
  bo::PutLE16(out + 16, static_cast<u16>(f.pages_per_blk));
  // Ends as the smallest exponent, from 1 up, whose power of two holds the main area: 2048 bytes
  // give 11.
  u8 log2 = 1;
  while (log2 < 31 && (1u << log2) < f.main_bytes) ++log2;
  out[18] = log2;
  out[19] = 0;
  bo::PutLE16(out + 20, static_cast<u16>(f.reserved));
  bo::PutLE16(out + 22, 0);
  bo::PutLE32(out + 24, f.dev_blocks - f.reserved);
  bo::PutLE32(out + 28, f.reserved);
  bo::PutLE32(out + 32, 1);
  bo::PutLE32(out + 36, f.next_block & 0x00FFFFFFu);
  bo::PutLE32(out + 40, 0);
  bo::PutLE32(out + 44, 0);
}

void SetEntry(u8* out, u32 i, u32 value) { bo::PutLE32(out + 48 + 4 * i, value); }

void Seal(u8* out, u32 size) {
  bo::PutLE32(out + 44, 0);
  bo::PutLE32(out + 44, Crc32(out, size));
}

}  // namespace ffx_header

namespace {
const char kNoMemory[] = "NO enough memory gotten";
const char kShortImage[] = "Parameter out of range: image blocks ";
}  // namespace

// The header positions set here are provisional, the top two blocks of the device; PlaceSocket
// replaces them once the bad blocks are known.
void FlashFXHeaderModel::SetUp(const FlashFXHeaderVariant& v, const char* file) {
  m_var = &v;
  m_file = file;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlockNext[s] = m_dev_blocks - 1;
    m_HeaderPhyBlock[s] = v.upper_takes_header ? m_dev_blocks - 1 : m_dev_blocks - 2;
  }
}

// A page that starts exactly at the header's end still counts. With 500 reserved blocks the header
// is 2048 bytes, so with 2048-byte main areas pages 0 and 1 qualify, and page 1 takes only 0xFF
// from the padding behind the header.
bool FlashFXHeaderModel::IsHeaderPage(u32 blk, u32 page) const {
  return m_image_ok && blk == HeaderBlock() && page < m_pages_per_blk &&
         static_cast<u64>(page) * m_mainarea_sz_bytes <= m_HeaderSize;
}

void FlashFXHeaderModel::PutSectorCodes(unsigned char* page, u32 from) const {
  const u32 m = m_mainarea_sz_bytes;
  const u32 sp = m_spare_sz_bytes;
  // Only whole 512-byte sectors are coded, and the loop stops at the first code that would run
  // past the spare area.
  for (u32 k = 0; 512 * (k + 1) <= m; ++k) {
    const u64 at = static_cast<u64>(from) + 3 * k;
    if (at + 3 > sp) break;
    ffx::SwEccBytes(NANDCalcSwEcc(page + 512 * k, 512), page + m + at);
  }
}

void FlashFXHeaderModel::Initialize() {
  const u32 d = m_dev_blocks;
  const u32 img = m_img_blocks;
  // The product is taken in 64 bits. With 4096 blocks and 20 per 1024 the default is 80; a host
  // value replaces it only when below the block count, which keeps d - m_blk_bad_max above zero.
  m_blk_bad_max = static_cast<u32>(static_cast<u64>(d) * m_var->bad_per_1024 / 1024);
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("BB: max allowed", &v) && v < d) m_blk_bad_max = v;
  // The header's table covers two blocks more than the area replacements are taken from.
  m_ReservedAreaBlocks = m_blk_bad_max + 2;
  ose::dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", m_blk_bad_max, m_ReservedAreaBlocks);
  m_SerialNumber = 0;
  if (m_flashapi_p->SFValueGet("Serial Number", &v)) m_SerialNumber = v;
  ose::dbgprintf("Serial Number = 0x%X\n", m_SerialNumber);
  BadBlockMgr::Initialize();

  m_HeaderSize = ffx_header::Size(m_ReservedAreaBlocks);
  // HeaderBlock subtracts header_from_end without a check, so a shorter image would wrap around;
  // m_image_ok guards its uses.
  m_image_ok = img >= m_var->header_from_end;
  m_refusal = nullptr;
  if (!m_image_ok) {
    bbm_err::Raise(m_file, bbm_err::kParameter, __LINE__, kShortImage);
    m_refusal = kShortImage;
  }
  const u32 p = m_page_sz_bytes;
  // The header's length follows m_blk_bad_max, which the host can change between runs, so the
  // header buffers are allocated again only when that length differs.
  const bool resize = m_buf_header_size != m_HeaderSize;
  m_buf_header_size = m_HeaderSize;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The header, then 0xFF up to the last page's main area.
    if ((resize || !m_pHeaderBuf[s]) && !m_pHeaderBuf[s].Alloc(m_flashapi_p, m_HeaderSize + p)) {
      RefuseNoMemory();
      return;
    }
    if (!m_pHeaderPageBuf[s] && !m_pHeaderPageBuf[s].Alloc(m_flashapi_p, p)) {
      RefuseNoMemory();
      return;
    }
    std::memset(m_pHeaderBuf[s], 0xFF, m_HeaderSize + p);
    std::memset(m_pHeaderPageBuf[s], 0xFF, p);
  }

  char line[300];
  if (img < d) {
    std::snprintf(line, sizeof line,
                  "WARNNING!!!!Only #%d blocks had been supported by the algo while this chips has #%d blocks, Please "
                  "note the block#%dth within your data file have to be empty, otherwise this BBM CANNOT work "
                  "properly!\n",
                  static_cast<int>(img), static_cast<int>(d), static_cast<int>(img - m_var->header_from_end));
    m_flashapi_p->EvtLogWrite(line);
  }
  std::snprintf(line, sizeof line,
                "Please note the blocks from #%d to #%d of data file will be truncated as this is bad block reserved "
                "area!\n",
                static_cast<int>(d - m_blk_bad_max), static_cast<int>(d - 1));
  m_flashapi_p->EvtLogWrite(line);
  if (m_image_ok) {
    // Runs from the last block down to d - m_blk_bad_max, for 1024 blocks and 20 reserved from
    // 1023 to 1004. Blocks past the image end are skipped, and the header block keeps its
    // selection because it may lie in this range.
    for (u32 h = d; h-- > d - m_blk_bad_max;)
      if (h < img && h != HeaderBlock()) m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, h, false);
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, HeaderBlock(), true);
    m_flashapi_p->SectorSelectUpdate();
  }
  m_flashapi_p->EvtLogWrite("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
}

// The header block bypasses the bad block list: its targets come from PlaceSocket and may differ
// from socket to socket.
int FlashFXHeaderModel::BlockNumTranslate(u32 blk, u32* phys) {
  if (m_image_ok && blk == HeaderBlock()) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_HeaderPhyBlock[s];
    ose::dbgprintf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n", phys[0], phys[1],
                   phys[2], phys[3]);
    return 0;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ListedReplacement(s, blk, blk);
  return 0;
}

int FlashFXHeaderModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!IsHeaderPage(blk, page)) return r;
  // The streaming path's second look keeps the pages of the first.
  const bool pseudo = pseudo_window::Is(info);
  // Kept before the loop, which overwrites data[0] with the first socket's own buffer while later
  // sockets still need the image page.
  const unsigned char* image = data[0];
  const u32 p = m_page_sz_bytes;
  const u32 m = m_mainarea_sz_bytes;
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* buf = m_pHeaderPageBuf[s];
    data[s] = m_pHeaderBuf[s] ? buf : nullptr;
    if (!data[s] || pseudo) continue;
    if (image)
      std::memcpy(buf, image, p);
    else
      std::memset(buf, 0xFF, p);
    // Only the main area is replaced; the spare bytes stay those of the image, or 0xFF when there
    // is no image page.
    std::memcpy(buf, m_pHeaderBuf[s] + static_cast<size_t>(page) * m, m);
  }
  if (pseudo) pseudo_window::Fill(info, data, p);
  return r;
}

// The first reason wins: after a short image the error is still raised, but the stored text does
// not change.
void FlashFXHeaderModel::RefuseNoMemory() {
  bbm_err::Raise(m_file, bbm_err::kParameter, __LINE__, kNoMemory);
  if (!m_refusal) m_refusal = kNoMemory;
}

int FlashFXHeaderModel::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  // Cleared for all sockets first, so a socket that fails partway keeps no replacements from an
  // earlier run.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = ListedCount(s);
    for (u32 k = 0; k < n; ++k) m_bad_blk_table[s][k].replace_blk = kNoBlock;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (PlaceSocket(s)) return 1;
  }
  // The sockets that passed get their headers even when another one failed.
  return static_cast<int>(BMPBufferGenerate());
}

// Takes the two highest unlisted blocks for headers, then hands out replacements below them. False
// can also mean that this socket failed while others remain.
bool FlashFXHeaderModel::PlaceSocket(int s) {
  const u32 d = m_dev_blocks;
  const u32 r = d - m_blk_bad_max;
  char line[96];
  u32 upper = d - 1;
  while (upper > 0 && IsListedBad(s, upper)) --upper;
  // Equality fails too, because the second header block must still fit at r or above. With no
  // reserved blocks r equals d, and the socket fails here.
  if (upper <= r) {
    std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlockNext at dut%d", s);
    return FailSocket(s, line) != 0;
  }
  u32 lower = upper - 1;
  while (lower > 0 && IsListedBad(s, lower)) --lower;
  if (lower < r || IsListedBad(s, lower)) {
    std::snprintf(line, sizeof line, "FAILED to found m_HeaderPhyBlock at dut%d", s);
    return FailSocket(s, line) != 0;
  }
  m_HeaderPhyBlock[s] = m_var->upper_takes_header ? upper : lower;
  m_HeaderPhyBlockNext[s] = m_var->upper_takes_header ? lower : upper;

  // Replacements from the top down, past the header blocks and listed blocks;
  // none may fall below the reserved area, whose blocks get no image data.
  u32 c = d;
  const u32 n = ListedCount(s);
  for (u32 k = 0; k < n; ++k) {
    const u32 bad = ListedBlock(s, k);
    // A bad block above r points to itself, so its header entry will hold its own number and no
    // replacement is spent on it.
    if (bad > r) {
      m_bad_blk_table[s][k].replace_blk = bad;
      continue;
    }
    // c only moves down across the whole list, so no block is given out twice. With headers on
    // 1023 and 1022 and no bad blocks nearby, the first two replacements are 1021 and 1020.
    do --c;
    while (c > r && (c == upper || c == lower || IsListedBad(s, c)));
    // The loop also stops at r without having accepted it, so the candidate is tested again; c is
    // below r when the previous entry already took r.
    if (c < r || c == upper || c == lower || IsListedBad(s, c)) {
      m_bad_blk_table[s][k].replace_blk = kNoBlock;
      std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n",
                    static_cast<int>(n + 2), s + 1);
      return FailSocket(s, line) != 0;
    }
    m_bad_blk_table[s][k].replace_blk = c;
  }
  return false;
}

u32 FlashFXHeaderModel::BMPBufferGenerate() {
  const u32 d = m_dev_blocks;
  const u32 h = m_HeaderSize;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* hdr = m_pHeaderBuf[s];
    if (!hdr || !m_pHeaderPageBuf[s]) {
      bbm_err::Raise(m_file, bbm_err::kParameter, __LINE__, kNoMemory);
      return 15;
    }
    const ffx_header::Fields f = {.serial = m_SerialNumber,
                                  .pages_per_blk = m_pages_per_blk,
                                  .main_bytes = m_mainarea_sz_bytes,
                                  .reserved = m_ReservedAreaBlocks,
                                  .dev_blocks = d,
                                  .next_block = m_HeaderPhyBlockNext[s]};
    // Rewriting the whole header frees every entry and discards the byte swap of an earlier run.
    ffx_header::WriteFields(hdr, f);
    // Entries count down from the top of the device: with 1024 blocks, replacement 1021 for bad
    // block 57 puts 57 into entry 2. Blocks outside the table are ignored.
    auto put = [&](u32 phys, u32 value) {
      if (phys < d && d - 1 - phys < m_ReservedAreaBlocks) ffx_header::SetEntry(hdr, d - 1 - phys, value);
    };
    const u32 n = ListedCount(s);
    for (u32 k = 0; k < n; ++k) {
      const u32 rep = m_bad_blk_table[s][k].replace_blk;
      // The mask keeps bit 28 clear, so a replaced block's number cannot be taken for a tagged
      // header block.
      if (rep != kNoBlock) put(rep, ListedBlock(s, k) & 0x0FFFFFFFu);
    }
    for (const u32 b : {m_HeaderPhyBlockNext[s], m_HeaderPhyBlock[s]})
      put(b, (b & 0x0FFFFFFFu) | ffx_header::kHeaderTag);
    // Sealing comes after the last entry and before the swap, so the CRC covers the header in its
    // unswapped byte order.
    ffx_header::Seal(hdr, h);
    BBMgr_SwapEndian(hdr, h, nullptr, 0);
  }
  return 0;
}
