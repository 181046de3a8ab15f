#include "bbm/imx/BootStructures.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "ProgAPI.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/imx/BCH_8bits_m13.h"

namespace imx_boot {

namespace {
const u8 kDbbt[4] = {'D', 'B', 'B', 'T'};
// The parity of a chunk of 512 bytes 0xFF.
const u8 kFfChunkParity[kImxBchParityBytes] = {0x08, 0x75, 0x8B, 0x6F, 0x48, 0x36, 0xA6,
                                               0xBC, 0x16, 0x61, 0x58, 0xDB, 0x52};
constexpr u32 kHeaderNAt = 22;
constexpr u32 kHeaderPagesAt = 26;
constexpr u32 kHeaderVersionAt = 18;
constexpr u32 kListNAt = 14;
constexpr u32 kListEntriesAt = 18;

inline u32 Bit(u8 c, int k) { return (c >> k) & 1u; }
}  // namespace

u32 CheckSum(const u8* p, u32 count) {
  u32 sum = 0;
  for (u32 i = 0; i < count; ++i) sum += p[i];
  return ~sum;
}

u8 FcbCheckByte(u8 c) {
  const u32 b0 = Bit(c, 6) ^ Bit(c, 5) ^ Bit(c, 3) ^ Bit(c, 2);
  const u32 b1 = Bit(c, 7) ^ Bit(c, 5) ^ Bit(c, 4) ^ Bit(c, 2) ^ Bit(c, 1);
  const u32 b2 = Bit(c, 7) ^ Bit(c, 6) ^ Bit(c, 5) ^ Bit(c, 1) ^ Bit(c, 0);
  const u32 b3 = Bit(c, 7) ^ Bit(c, 4) ^ Bit(c, 3) ^ Bit(c, 0);
  const u32 b4 = Bit(c, 6) ^ Bit(c, 4) ^ Bit(c, 3) ^ Bit(c, 2) ^ Bit(c, 1) ^ Bit(c, 0);
  return static_cast<u8>(b0 | b1 << 1 | b2 << 2 | b3 << 3 | b4 << 4);
}

bool HasSignature(const u8* page) { return std::memcmp(page + kSigAt, kDbbt, sizeof kDbbt) == 0; }

u32 PagesField(Form form, u32 n, u32 main_bytes) {
  const u64 bytes = 4ull * n;
  if (form == kImx28Form) return static_cast<u32>(bytes / 2048 + 1);
  if (main_bytes == 0) return 0;
  return static_cast<u32>((bytes + main_bytes - 1) / main_bytes);
}

bool EncoderKnownAnswer() {
  u8 chunk[kImxBchChunkBytes];
  u8 parity[kImxBchParityBytes];
  std::memset(chunk, 0xFF, sizeof chunk);
  BCH_8bits_m13(chunk, parity, kImxBchChunkBytes);
  return std::memcmp(parity, kFfChunkParity, sizeof parity) == 0;
}

bool BuildHeaderPage(u8* page, const u8* image_header, u32 page_bytes, u32 main_bytes, Form form, u32 n,
                     u32 word_bits) {
  std::memcpy(page, image_header, page_bytes);
  if (page_bytes < kImxBchMetaBytes + kImxBchChunkBytes || !HasSignature(page)) return false;
  if (form == kImx28Form) {
    bo::PutLE32(page + kHeaderNAt, n);
    bo::PutLE32(page + kHeaderPagesAt, PagesField(form, n, main_bytes));
    bo::PutLE32(page + kImxBchMetaBytes, CheckSum(page + kSigAt, kSumBytes));
  } else {
    bo::PutLE32(page + kImxBchMetaBytes, 0);
    const u8 version[4] = {0, 0, 0, 1};
    std::memcpy(page + kHeaderVersionAt, version, sizeof version);
    bo::PutLE32(page + kHeaderPagesAt, PagesField(form, n, main_bytes));
  }
  BCH_8bits_m13_EncodePage(page, page_bytes, word_bits);
  return true;
}

void BuildListPage(u8* page, u32 page_bytes, u32 main_bytes, Form form, const BadBlockMgr& s, int dut, u32 n,
                   u32 word_bits) {
  std::memset(page, form == kImx28Form ? 0x00 : 0xFF, page_bytes);
  if (form == kImx6Form && n == 0) return;
  // Never past the page: the lists are far shorter than a page holds.
  const u32 fit = page_bytes > kListEntriesAt ? (page_bytes - kListEntriesAt) / 4 : 0;
  if (n > fit) n = fit;
  if (page_bytes < kListEntriesAt) return;
  page[0] = 0x00;
  std::memset(page + 1, 0xFF, kImxBchMetaBytes - 1);
  bo::PutLE32(page + kImxBchMetaBytes, 0);
  bo::PutLE32(page + kListNAt, n);
  for (u32 i = 0; i < n; ++i) bo::PutLE32(page + kListEntriesAt + 4 * i, s.ListedBlock(dut, i));
  if (main_bytes < page_bytes) page[main_bytes] = 0xFF;
  BCH_8bits_m13_EncodePage(page, page_bytes, word_bits);
}

bool BuildChipIdPage(u8* page, u32 page_bytes, const u8 signature[kSignatureBytes], u32 word_bits) {
  if (page_bytes < kChipIdAt + kSignatureBytes) return false;
  if (signature[0] != 0xFF || signature[1] != 0xFF) std::memcpy(page, signature, kSignatureBytes);
  bool any = false;
  for (u32 i = 0; i < kSignatureBytes; ++i) any = any || page[i] != 0xFF;
  if (any) {
    std::memmove(page + kChipIdAt, page, kSignatureBytes);
    std::memset(page, 0xFF, kChipIdAt);
  }
  // Coding swaps the page for a 16-bit bus; an uncoded page is swapped alike.
  if (any) BCH_8bits_m13_EncodePage(page, page_bytes, word_bits);
  else if (word_bits == 16)
    for (u32 i = 0; i + 1 < page_bytes; i += 2) {
      const u8 t = page[i];
      page[i] = page[i + 1];
      page[i + 1] = t;
    }
  return any;
}

void ReadPosition(int q, int& block, int& page) {
  page = q % 5;
  block = q / 4 + 4;
}

void DbbtReader::Begin() {
  for (int d = 0; d < 4; ++d) {
    m_dwDBBTSize[d] = 0;
    header_[d] = false;
    list_[d] = false;
  }
}

void DbbtReader::Analyze(FlashProgAPI* host, int q, int d, const u8* p, u32 page_bytes, u8* flags, u32 blocks,
                         int& found_index, u32 debug, u32 entry_above) {
  char msg[120];
  if (page_bytes < kSigAt + 4 + 1) return;
  if (!header_[d]) {
    if (!HasSignature(p)) return;
    header_[d] = true;
    m_dwDBBTSize[d] = p[18];
    ++found_index;
    if (debug != 0 && q < 5) {
      std::snprintf(msg, sizeof msg, "DBBT-Signature found-      Dut:%d  indx:%d  Adr: %x BB Countt: %x", 4 - d, q,
                    0x12, p[18]);
      host->EvtLogWrite(msg);
    }
    return;
  }
  if (list_[d]) return;
  const u32 c = m_dwDBBTSize[d];
  if (debug > 1) {
    std::snprintf(msg, sizeof msg, "Searching DBBT table-      Dut %d  indx: %d  count: %x adr:0x0 BB Count: %x %x %x %x ",
                  4 - d, q, c, p[4], p[5], p[6], p[7]);
    host->EvtLogWrite(msg);
  }
  // A size of 0 lists nothing: the engine's mark scan decides for that DUT.
  if (p[4] != c || c == 0) return;
  list_[d] = true;
  std::snprintf(msg, sizeof msg, "DBBT-Table found in Dut: %d  indx: %d  BB Count: %x", 4 - d, q, c);
  host->EvtLogWrite(msg);
  for (u32 i = 0; i < c && 9 + 4 * i < page_bytes; ++i) {
    const u32 b = bo::GetLE16(p + 8 + 4 * i);
    if (b < blocks && flags) flags[b] |= static_cast<u8>(1u << d);
    if (debug > entry_above) {
      std::snprintf(msg, sizeof msg, "  Tables here: DUT:  %x %x BB-cnt %d   BB-Blk#: %d %d", 4 - d, i, c, b,
                    p[8 + 4 * i]);
      host->EvtLogWrite(msg);
    }
  }
}

}  // namespace imx_boot
