// Boot structures of the i.MX28 and i.MX6 boot ROMs: the firmware
// configuration block (FCB) the image carries, the discovered-bad-block table
// (DBBT) header and list pages built per socket, the chip-identification page,
// and the reader of DBBT pages on a programmed device. Multi-byte fields are
// little-endian; built pages are BCH-coded raw pages (BCH_8bits_m13).
#pragma once
#include "lm_types.h"

class BadBlockMgr;
class FlashProgAPI;

namespace imx_boot {

constexpr u32 kSumBytes = 508;
// FCB page: checksum at 12..15 over 16..523, the 512 FCB bytes at 12..523 and
// one check byte per FCB byte from 524.
constexpr u32 kFcbSumAt = 12;
constexpr u32 kFcbBytes = 512;
constexpr u32 kFcbCheckAt = 524;
constexpr u32 kFcbPageBytes = kFcbCheckAt + kFcbBytes;
// "DBBT" in a header page.
constexpr u32 kSigAt = 14;
constexpr u32 kSignatureBytes = 32;
constexpr u32 kChipIdAt = 10;

enum Form : u8 {
  kImx28Form = 0,  // checksum, n and pages (4n div 2048 + 1) in the header; list page always coded
  kImx6Form = 1,   // version 1, pages = 4n / main bytes rounded up; no list page without entries
};

// Complement of the byte sum.
u32 CheckSum(const u8* p, u32 count);
// The 5-bit Hamming check byte of one FCB byte.
u8 FcbCheckByte(u8 c);
bool HasSignature(const u8* page);
u32 PagesField(Form form, u32 n, u32 main_bytes);

// Whether the encoder gives its known answer (a chunk of 0xFF bytes).
bool EncoderKnownAnswer();

// Header page from the image's header page (page_bytes each); false, and the
// plain copy left, when the image page carries no "DBBT".
bool BuildHeaderPage(u8* page, const u8* image_header, u32 page_bytes, u32 main_bytes, Form form, u32 n,
                     u32 word_bits);
// List page of the first n listed blocks of DUT dut.
void BuildListPage(u8* page, u32 page_bytes, u32 main_bytes, Form form, const BadBlockMgr& s, int dut, u32 n,
                   u32 word_bits);
// Chip-identification page over the image bytes already in page: the signature
// (when its first two bytes are not both 0xFF) over bytes 0..31, then bytes
// 0..31 moved to 10..41, 0..9 set to 0xFF and the page coded. False (the
// image's bytes, only swapped for a 16-bit bus) when bytes 0..31 are all 0xFF.
bool BuildChipIdPage(u8* page, u32 page_bytes, const u8 signature[kSignatureBytes], u32 word_bits);

// Position of read-back page q of the table search (25 pages from block 4).
constexpr int kReadPages = 25;
void ReadPosition(int q, int& block, int& page);

// Read-back of one scan. A header page is "DBBT" at 14..17 with the table
// size in byte 18; a list page holds that size in byte 4 and 16-bit entries at
// 8 + 4i. A DUT that shows a header holds a table, whatever its size byte says.
class DbbtReader {
 public:
  u32 m_dwDBBTSize[4] = {0, 0, 0, 0};

  void Begin();
  // DUT d's page q (bytes in module order). Flags of entries below `blocks`
  // get bit d. Lines go to the host at the levels given.
  void Analyze(FlashProgAPI* host, int q, int d, const u8* page, u32 page_bytes, u8* flags, u32 blocks,
               int& found_index, u32 debug, u32 entry_above);
  bool HeaderSeen(int d) const { return header_[d]; }
  bool ListMatched(int d) const { return list_[d]; }

 private:
  bool header_[4] = {false, false, false, false};
  bool list_[4] = {false, false, false, false};
};

}  // namespace imx_boot
