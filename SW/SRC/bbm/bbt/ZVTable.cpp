#include "bbm/bbt/ZVTable.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BBMErrors.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/Hamming.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/controller/TwoBitTable.h"
#include "bbm/PseudoWindow.h"

namespace zv {

namespace {
constexpr u32 kChunk = 256;
constexpr u32 kChunks = 8;
constexpr u32 kHeaderFields = 20;  // "BBT", index, length, count
constexpr u32 kV1MapBytes = 512;

u16 ChunkCode(const u8* chunk) {
  const ecc::HammingSums h = ecc::HammingSum(chunk, kChunk);
  const u32 c = h.columns;
  u32 code = ecc::Parity8(c & 0xAAu) | ecc::Parity8(c & 0xCCu) << 1 | ecc::Parity8(c & 0xF0u) << 2 |
             (h.odd_lines & 0xFFu) << 3 | ecc::Parity8(c & 0x55u) << 12 | ecc::Parity8(c & 0x33u) << 13;
  u32 p = 0;
  for (u32 k = 1; k <= 10; ++k) p ^= (code >> k) & 1u;
  p ^= (code >> 13) & 1u;
  return static_cast<u16>(code | p << 15);
}
}  // namespace

void NAND_m_Ecc1Calculate(const u8* data, u16* code, u32 length) {
  for (u32 at = 0; at + kChunk <= length; at += kChunk) *code++ = ChunkCode(data + at);
}

u32 TableBlock(const BadBlockMgr& s, int dut, u32 copy) {
  u32 good = 0;
  for (u32 b = s.m_dev_blocks; b-- > 0;) {
    if (s.IsListedBad(dut, b)) continue;
    if (good++ == copy) return b;
  }
  return BadBlockMgr::kNoBlock;
}

u32 ReadHardwareEcc(BadBlockMgr& s, char* msg, u32 msg_size, const char* file, u16 line) {
  u32 v = 0;
  s.SFValueGetPrivate("Hardware ECC", &v, line, file);
  std::snprintf(msg, msg_size, "ECC config for BBT %d \n", static_cast<int>(v));
  s.m_flashapi_p->EvtLogWrite(msg);
  return v;
}

bool Table::Take(BadBlockMgr& s, char* msg, u32 msg_size, const char* file, u16 line) {
  m_base = nullptr;
  void* p = nullptr;
  const u64 have = s.m_flashapi_p->WorkSpaceGet(&p);
  const u64 need = u64{kWorkSpacePages} * s.m_page_sz_bytes;
  if (!p || have < need || s.m_page_sz_bytes == 0) {
    const size_t used = std::strlen(msg);
    if (used + 1 < msg_size) std::snprintf(msg + used, msg_size - used, "%s", kWorkSpaceText);
    bbm_err::Raise(file, bbm_err::kWorkSpace, line, msg);
    return false;
  }
  m_base = static_cast<u8*>(p);
  m_page_bytes = s.m_page_sz_bytes;
  m_main_bytes = s.m_mainarea_sz_bytes;
  return true;
}

u8* Table::Page(int dut, u32 k) const {
  if (!m_base || dut < 0 || dut > 3 || k >= kPagesPerSocket) return nullptr;
  return m_base + (static_cast<u64>(dut) * kPagesPerSocket + k) * m_page_bytes;
}

void Table::PresetSocket(int dut, const Format& f) {
  const u32 zeros = f.header_zeros < m_main_bytes ? f.header_zeros : m_main_bytes;
  for (u32 k = 0; k < kPagesPerSocket; ++k) {
    u8* p = Page(dut, k);
    std::memset(p, 0xFF, m_page_bytes);
    if (k % 2 == 0) std::memset(p, 0x00, zeros);
  }
}

void Table::Preset(const Format& f) {
  if (!m_base) return;
  for (int d = 0; d < 4; ++d) PresetSocket(d, f);
}

void Table::Build(const BadBlockMgr& s, int dut, const Format& f, Code code, bool hardware_ecc) {
  if (!m_base) return;
  PresetSocket(dut, f);
  const u32 listed = s.ListedCount(dut);
  const u32 map_len = f.length_from_blocks ? s.m_dev_blocks / 4 : kV1MapBytes;
  for (u32 copy = 0; copy < 2; ++copy) {
    u8* header = Page(dut, 2 * copy);
    u8* map = Page(dut, 2 * copy + 1);
    if (m_main_bytes >= kHeaderFields) {
      std::memcpy(header, "BBT", 3);
      header[8] = static_cast<u8>(copy);
      bo::PutLE32(header + 12, map_len);
      bo::PutLE32(header + 16, listed);
    }
    // A listed block whose pair lies past the main area clears nothing.
    for (u32 k = 0; k < listed; ++k) {
      const u32 b = s.ListedBlock(dut, k);
      if (b < s.m_dev_blocks && two_bit_table::ByteOf(b) < m_main_bytes) two_bit_table::MarkBad(map, b);
    }
  }
  for (u32 k = 0; k < kPagesPerSocket; ++k) {
    u8* p = Page(dut, k);
    if (code == kBch18) {
      // The layout needs a raw page of 2112 bytes; a smaller one keeps no code.
      if (m_page_bytes >= kBch18PageBytes) GenEccReConstruct(p);
      continue;
    }
    if (hardware_ecc) continue;
    // Eight chunks spread over the main area, their codes in spare bytes 0..15.
    const u32 stride = m_main_bytes / kChunks;
    if (stride < kChunk || m_page_bytes - m_main_bytes < 2 * kChunks) continue;
    for (u32 l = 0; l < kChunks; ++l) {
      u16 c = 0;
      NAND_m_Ecc1Calculate(p + l * stride, &c, kChunk);
      bo::PutLE16(p + m_main_bytes + 2 * l, c);
    }
  }
}

void MapTableBlocks(const BadBlockMgr& s, u32* const maps[4]) {
  if (s.m_dev_blocks < 2) return;
  for (int d = 0; d < 4; ++d) {
    if (!maps[d]) continue;
    for (u32 copy = 0; copy < 2; ++copy) maps[d][CopyBlock(s, copy)] = TableBlock(s, d, copy);
  }
}

bool Serve(const Table& t, const BadBlockMgr& s, u32 pages, const bool has_map[4], u32 blk, u32 page,
           BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (s.m_dev_blocks < 2 || blk >= s.m_dev_blocks || blk + 2 < s.m_dev_blocks || page >= pages) return false;
  const u32 copy = s.m_dev_blocks - 1 - blk;
  mode = BadBlockMgr::DATA_MODE_PER_DUT;
  for (int d = 0; d < 4; ++d) data[d] = has_map[d] ? t.Page(d, 2 * copy + page % 2) : nullptr;
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, s.m_page_sz_bytes);
  return true;
}

int CheckPlacement(BadBlockMgr& s) {
  if (s.m_dev_blocks < 2) return 0;
  const u32 tables[2] = {CopyBlock(s, 0), CopyBlock(s, 1)};
  return placement_check::Check(s, s.m_dev_blocks,
                                placement_check::Rules{.table_blocks = tables, .table_count = 2, .withheld = nullptr});
}

}  // namespace zv
