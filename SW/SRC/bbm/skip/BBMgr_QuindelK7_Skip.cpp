#include "bbm/skip/BBMgr_QuindelK7_Skip.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/shm_gen_ecc520.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Quindel Bad Block Management", 0x76, "..\\BBMgr_QuindelK7_Skip",
                    &BBMgr_QuindelK7_Skip::Construct)

using namespace AlgorithmTypes;

namespace {
const char kNoMemory[] = "No Enough Memory!";
const char kOverlap[] = "Device Block in block map exceeds device FS start.";
const char* const m_sBootDMSSSize = "Quindel_Skip: Boot and DMSS Size (in blocks)";
const char* const m_sData1Size = "Quindel_Skip: Data 1 Size (in blocks)";
const char* const m_sData2Size = "Quindel_Skip: Data 2 Size (in blocks)";
const char* const m_TAVFS_SYS_VER = "TAVFS_SYS_FAT_100S";
const char* const m_nand_nfs_id = "TAVFS1S0";

constexpr u32 kPart1Start = 384;
constexpr u32 kPart2Start = 1024;
constexpr u32 kEnd = 2047;
constexpr u32 kMaxSize[3] = {384, 640, 1023};
const char* const kSizeTooLarge[3] = {"Too many bytes in Boot and DMSS Code", "Data 1 Size too large",
                                      "Data 2 Size too large"};

// System block layout.
constexpr u32 kRecordAt = 528;
constexpr u32 kRecordBytes = 164;
constexpr u32 kListAt = 2560;
constexpr u32 kListBytes = 2048;
constexpr u32 kListTailAt = 4600 - kListAt;  // within a partition's list area
constexpr u32 kListCapacity = (kListTailAt - 12) / 4;  // 507 entries
constexpr u32 kTrailerAt = 15872;
// First block and block count of each partition record (x 16 on the device).
constexpr u32 kRecordFirst[3] = {1, 384, 1024};
constexpr u32 kRecordBlocks[3] = {383, 640, 1024};

constexpr u32 kUnitBytes = 528;
constexpr u32 kUnits = 4;
constexpr u32 kChunkBytes = 2048;
constexpr u32 kMarkAt = 2048;  // a 2048 + 64 page's factory mark

void PutText(unsigned char* p, const char* text) { std::memcpy(p, text, std::strlen(text) + 1); }
}  // namespace

BBMgr_QuindelK7_Skip::~BBMgr_QuindelK7_Skip() { ose::dbgprintf("BBMgr_QuindelK7_Skip: dtor\n"); }

BadBlockMgr* BBMgr_QuindelK7_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QuindelK7_Skip>(params);
}

u32 BBMgr_QuindelK7_Skip::NumBlocksProgGet() { return PlainSkipBlocks(); }

void BBMgr_QuindelK7_Skip::Initialize() {
  const char* const names[3] = {m_sBootDMSSSize, m_sData1Size, m_sData2Size};
  for (u32 p = 0; p < kPartitions; ++p) {
    // An absent size is reported and counts as 0.
    u32 v = 0;
    if (!SFValueGetPrivate(names[p], &v, __LINE__, kSchemeFile)) v = 0;
    m_size[p] = v;
    if (v > kMaxSize[p]) SchemeRaise(bbm_err::kParameter, __LINE__, kSizeTooLarge[p]);
  }
  m_part1_start = kPart1Start;
  m_part2_start = kPart2Start;
  m_end = kEnd;
  m_refusal = nullptr;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    m_built[i] = false;
    if (!m_block_map[i]) m_block_map[i].Alloc(m_flashapi_p, m_dev_blocks);
    if (!m_block_map[i] && !m_refusal) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      m_refusal = kNoMemory;
    }
  }
  // The padding behind each partition's data carries nothing.
  const u64 ends[3][2] = {{m_size[0], m_part1_start},
                          {static_cast<u64>(m_part1_start) + m_size[1], m_part2_start},
                          {static_cast<u64>(m_part2_start) + m_size[2], m_end}};
  for (const auto& r : ends)
    for (u64 b = r[0]; b < r[1]; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), false);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  m_flashapi_p->SectorSelectUpdate();
  BadBlockMgr::Initialize();
  ose::dbgprintf("Initialize Function Out\n");
}

int BBMgr_QuindelK7_Skip::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  int none_left = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    m_built[i] = false;
    // init_system_block: both buffers, preset to 0xFF.
    if (!m_system_block[i] && !m_system_image[i]) {
      m_system_block[i].Alloc(m_flashapi_p, kSystemBlockBytes);
      m_system_image[i].Alloc(m_flashapi_p, ImageBytes());
    }
    if (!m_system_block[i] || !m_system_image[i]) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      none_left |= FailSocket(i, kNoMemory);
      continue;
    }
    std::memset(m_system_block[i], 0xFF, kSystemBlockBytes);
    std::memset(m_system_image[i], 0xFF, ImageBytes());
    fill_k7_system_parameters(i);
    if (!MapBlocks(i, none_left)) continue;
    gen_nand_system_block_image(i);
    m_built[i] = true;
  }
  return none_left;
}

void BBMgr_QuindelK7_Skip::fill_k7_system_parameters(int dut) {
  unsigned char* sb = m_system_block[dut];
  PutText(sb, m_TAVFS_SYS_VER);
  bo::PutLE32(sb + 512, 3);
  bo::PutLE32(sb + 516, 13);
  bo::PutLE32(sb + 520, 11);
  for (u32 p = 0; p < kPartitions; ++p) {
    unsigned char* r = sb + kRecordAt + kRecordBytes * p;
    bo::PutLE32(r, 0x00010001);
    bo::PutLE32(r + 4, kRecordFirst[p] * 16);
    bo::PutLE32(r + 8, kRecordBlocks[p] * 16);
    unsigned char* l = sb + kListAt + kListBytes * p;
    std::memcpy(l, m_nand_nfs_id, 8);
    bo::PutLE32(l + 8, 0);
    std::memcpy(l + kListTailAt, m_nand_nfs_id, 8);
  }
  PutText(sb + kTrailerAt, m_TAVFS_SYS_VER);
}

bool BBMgr_QuindelK7_Skip::add_bad_block(int dut, u32 partition, u32 blk) {
  unsigned char* l = m_system_block[dut] + kListAt + kListBytes * partition;
  const u32 n = bo::GetLE32(l + 8);
  ose::dbgprintf("add_bad_block drive = %d, bad_block = %d\n", dut, static_cast<int>(blk));
  // The list ends where its tail text sits.
  if (n >= kListCapacity) return false;
  bo::PutLE32(l + 12 + 4 * n, blk * 16);
  bo::PutLE32(l + 8, n + 1);
  return true;
}

bool BBMgr_QuindelK7_Skip::MapBlocks(int dut, int& none_left) {
  u32* map = m_block_map[dut];
  const u32 cnt = ListedCount(dut);
  for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
  const u32 prog = NumBlocksProgGet();
  // Logical range [from, to) of each partition, its first physical block and
  // the block its walk must not pass (none for the last).
  const u64 from[3] = {0, m_part1_start, m_part2_start};
  // Logical block 0 holds the system block, whatever the boot size says.
  const u64 to[3] = {m_size[0] ? m_size[0] : 1, static_cast<u64>(m_part1_start) + m_size[1], prog};
  const u64 bound[3] = {m_part1_start, m_part2_start, ~0ull};
  bool ok = true;
  for (u32 p = 0; p < kPartitions; ++p) {
    u64 phys = from[p];
    for (u64 l = from[p]; l < to[p] && l < m_dev_blocks; ++l) {
      while (phys < m_dev_blocks && IsListedBad(dut, static_cast<u32>(phys))) {
        // A list running into its tail text is a socket with too many bad blocks.
        if (!add_bad_block(dut, p, static_cast<u32>(phys)) && ok) {
          none_left |= FailTooManyBadBlocks(dut, cnt);
          ok = false;
        }
        ++phys;
      }
      map[l] = phys < m_dev_blocks ? static_cast<u32>(phys) : kNoBlock;
      ++phys;
    }
    // A partition running into the next one would share its blocks.
    if (phys > bound[p]) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kOverlap);
      if (ok) none_left |= FailSocket(dut, kOverlap);
      ok = false;
    }
  }
  return ok;
}

void BBMgr_QuindelK7_Skip::gen_nand_system_block_image(int dut) {
  for (u32 k = 0; k < kCodedPages; ++k) {
    const unsigned char* chunk = m_system_block[dut] + kChunkBytes * k;
    unsigned char staging[kCodedPageBytes];
    std::memset(staging, 0xFF, sizeof staging);
    for (u32 u = 0; u < kUnits; ++u) std::memcpy(staging + kUnitBytes * u, chunk + 512 * u, 512);
    if (k < 2) {
      // Keep the factory-mark byte of a 2048 + 64 page erased.
      std::memcpy(staging + 512, chunk + 2000, 4);
      std::memset(staging + kMarkAt, 0xFF, 4);
    }
    unsigned char* page = m_system_image[dut] + m_rawpage_sz_bytes * k;
    for (u32 u = 0; u < kUnits; ++u) {
      unsigned char* out = page + kUnitBytes * u;
      const unsigned char* in = staging + kUnitBytes * u;
      for (u32 g = 0; g < quindel::kUnitDataBytes; g += 4)
        for (u32 b = 0; b < 4; ++b) out[g + b] = in[g + 3 - b];
      quindel::shm_gen_ecc520(out, out + quindel::kUnitDataBytes);
    }
  }
}

int BBMgr_QuindelK7_Skip::BlockNumTranslate(u32 blk, u32* phys) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    phys[i] = m_block_map[i] && blk < m_dev_blocks ? m_block_map[i][blk] : kNoBlock;
    if (phys[i] == kNoBlock) result = 1;
  }
  if (result) SchemeRaise(bbm_err::kParameter, __LINE__, "A bad block (unused) padding sector is being translated.");
  return result;
}

int BBMgr_QuindelK7_Skip::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                      ImagePageInfo& info) {
  const u64 offset = (static_cast<u64>(blk) * m_pages_per_blk + page) * m_rawpage_sz_bytes;
  if (offset >= static_cast<u64>(m_pages_per_blk) * m_img_blocks * m_rawpage_sz_bytes || NumBlocksProgGet() < blk ||
      m_pages_per_blk < page)
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
  ose::dbgprintf("PageDataGet Function Out BlockNum = %d, PageNum = %d\n", static_cast<int>(blk),
                 static_cast<int>(page));
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0 || page >= kCodedPages) return 0;
  // No system block for a socket yet: nothing to give.
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    data[i] = m_built[i] && m_system_image[i] ? m_system_image[i] + m_rawpage_sz_bytes * page : nullptr;
    if (data[i] && !pseudo_window::Is(info)) DumpPage(i, data[i]);
  }
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
  return 0;
}

void BBMgr_QuindelK7_Skip::DumpPage(int dut, const unsigned char* page) const {
  ose::dbgprintf("\n\n\n SKT num = %d\n\n", dut);
  for (u32 off = 0; off < kCodedPageBytes; off += 16) {
    char line[16 * 3 + 16];
    int len = std::snprintf(line, sizeof line, "%08X :", static_cast<unsigned>(off));
    for (u32 k = 0; k < 16; ++k) len += std::snprintf(line + len, sizeof line - len, "%02X ", page[off + k]);
    ose::dbgprintf("%s\n", line);
  }
}
