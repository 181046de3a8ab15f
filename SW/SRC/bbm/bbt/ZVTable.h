// The ZV bad-block table: two copies of a "BBT" header page and a two-bit map
// page per socket, in the socket's highest and second-highest good blocks,
// built in the host's work space (socket s owns raw pages 4s .. 4s + 3: header
// and map of copy 0, then of copy 1) and protected by the 16-bit Hamming code
// of 256-byte chunks or by the BCH-18 page layout.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "lm_types.h"

namespace zv {

// The 16-bit code of each 256 bytes of data (length / 256 codes): position
// parities of the 2048 bits in bits 0..10, the even-column parities of bit
// numbers 0 and 1 in bits 12 and 13, bit 15 over bits 1..10 and 13.
void NAND_m_Ecc1Calculate(const u8* data, u16* code, u32 length);

enum Code : u8 {
  kHamming = 0,  // NAND_m_Ecc1Calculate per chunk into spare bytes 0..15 ("Hardware ECC" 0)
  kBch18 = 1,    // GenEccReConstruct over the first 2112 bytes
};

struct Format {
  u32 header_zeros;         // header bytes 0 .. header_zeros - 1 start as 0x00 (31 or 64)
  bool length_from_blocks;  // map length m_dev_blocks / 4 at bytes 12..15, else 512
};
constexpr Format kFormatV1{.header_zeros = 31, .length_from_blocks = false};
constexpr Format kFormatV2{.header_zeros = 64, .length_from_blocks = true};

constexpr u32 kPagesPerSocket = 4;
constexpr char kWorkSpaceText[] = "Work Space not large enough, check Database !!!";
constexpr u32 kWorkSpacePages = 4 * kPagesPerSocket;

// Logical blocks of copy 0 and copy 1.
inline u32 CopyBlock(const BadBlockMgr& s, u32 copy) { return s.m_dev_blocks - 1 - copy; }

// The physical block of copy `copy` on DUT d: the (copy + 1)-th highest block
// not listed bad there; kNoBlock when the socket has none.
u32 TableBlock(const BadBlockMgr& s, int dut, u32 copy);

// The setting "Hardware ECC" (required, 0 when absent) and its event-log line
// "ECC config for BBT %d \n", left in msg.
u32 ReadHardwareEcc(BadBlockMgr& s, char* msg, u32 msg_size, const char* file, u16 line);

class Table {
 public:
  // Takes the work space for 16 raw pages. Smaller: error 545 with msg followed
  // by the work-space text (msg keeps what fits), and no table page at all.
  bool Take(BadBlockMgr& s, char* msg, u32 msg_size, const char* file, u16 line);
  bool Ready() const { return m_base != nullptr; }
  // Without the work space no socket gets its table: the text every socket is
  // refused with (null once the work space is taken).
  const char* Refusal() const { return m_base ? nullptr : kWorkSpaceText; }
  // Raw page k (0 header 0, 1 map 0, 2 header 1, 3 map 1) of DUT d; null
  // without the work space.
  u8* Page(int dut, u32 k) const;
  // The page templates of every socket: header zeros, everything else 0xFF.
  void Preset(const Format& f);
  // DUT d's four pages from its list, then their code.
  void Build(const BadBlockMgr& s, int dut, const Format& f, Code code, bool hardware_ecc);

 private:
  void PresetSocket(int dut, const Format& f);
  u8* m_base = nullptr;
  u32 m_page_bytes = 0;
  u32 m_main_bytes = 0;
};

// Entries m_dev_blocks - 1 and - 2 of each map that exists: the socket's two
// highest good blocks (the device of a single block has no table blocks).
void MapTableBlocks(const BadBlockMgr& s, u32* const maps[4]);

// Page `page` of table copy blk when it is one of the first `pages` pages (V2
// repeats header and map in pages 2 and 3): the DUTs' pages in per-socket mode
// (none without the work space or for a socket that has no map), the
// streaming path's pseudo window filled. False for any other page.
bool Serve(const Table& t, const BadBlockMgr& s, u32 pages, const bool has_map[4], u32 blk, u32 page,
           BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info);

// Fails, before anything is programmed, each socket on which a selected
// logical block lands off the device, on a listed bad block or on a block that
// another one (a table copy too) uses. 1 when no socket is left.
int CheckPlacement(BadBlockMgr& s);

}  // namespace zv
