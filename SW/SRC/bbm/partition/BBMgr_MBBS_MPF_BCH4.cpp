#include "bbm/partition/BBMgr_MBBS_MPF_BCH4.h"

#include <cstdio>
#include <cstring>

#include "bbm/BchEncoder.h"
#include "bbm/PartitionGaps.h"
#include "bbm/SocketMaps.h"
#include "bbm/controller/TwoBitTable.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Multi bad block scheme multi partition style", 0xF9, "..\\BBMgr_MBBS_MPF_BCH4",
                    &BBMgr_MBBS_MPF_BCH4::Construct)

using namespace AlgorithmTypes;

const unsigned char BBMgr_MBBS_MPF_BCH4::m_saBBMark[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const char BBMgr_MBBS_MPF_BCH4::m_sTableMagic[2][5] = {"Bbt0", "1tbB"};

namespace {
constexpr u32 kMainBytes = 2048;
constexpr u32 kShownGoodBlocks = 20;
}  // namespace

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() { ose::dbgprintf("BBMgr_MBBS_MPF_BCH4: dtor\n"); }

BadBlockMgr* BBMgr_MBBS_MPF_BCH4::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_MBBS_MPF_BCH4>(params);
}

const char* BBMgr_MBBS_MPF_BCH4::File() const { return kSchemeFile; }

void BBMgr_MBBS_MPF_BCH4::BCH_4bits_m13(const unsigned char* data, unsigned char* code, int data_bytes,
                                        int code_bytes) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x2E91, 4);
  if (!bch || !data || !code || data_bytes < 0 || code_bytes <= 0) return;
  ecc::BchRegister reg;
  bch->Feed(reg, data, static_cast<size_t>(data_bytes));
  const u32 n = static_cast<u32>(code_bytes);
  const u32 parity = bch->ParityBytes();
  bch->Pack(reg, code, n < parity ? n : parity, ecc::ParityPacking::kMsbFirst);
  for (u32 k = parity; k < n; ++k) code[k] = 0;
}

void BBMgr_MBBS_MPF_BCH4::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal.Clear();
  bool fits = true;
  if (m_mainarea_sz_bytes != kMainBytes) {
    m_refusal.Raise(kSchemeFile, __LINE__, "This BBM only support large page device.");
    fits = false;
  }
  if (m_dev_blocks > 4 * m_mainarea_sz_bytes) {
    m_refusal.Raise(kSchemeFile, __LINE__, "BBTable format is wrong.");
    fits = false;
  }
  // Past either error a table page would put code bytes on the pattern, or
  // table bytes past the main area: no table is written or believed, and the
  // scheme is refused.
  m_table_fits = fits && m_spare_sz_bytes > kVersionAt;
  ReadSettings();
  const partition_gaps::Table t{.parts = kParts,
                                .start = m_dwDevicePartitionStartBlock,
                                .length = m_dwPartitionLength,
                                .gaps = m_dwPartitionGapBlocks};
  partition_gaps::Announce(m_flashapi_p, m_dev_blocks, t, true);
  for (u32 j = 0; j < 2 && j < m_dev_blocks; ++j) {
    const u32 blk = m_dev_blocks - 1 - j;
    if (m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, blk)) {
      char line[96];
      std::snprintf(line, sizeof line, "Warning: BBT reserved block %d may be replaced with BBT information!\n",
                    static_cast<int>(blk));
      m_flashapi_p->EvtLogWrite(line);
    }
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, blk, true);
  }
  m_flashapi_p->SectorSelectUpdate();

  bool missing = !socket_maps::Allocate(m_dwBlockMap, m_flashapi_p, m_dev_blocks, kSchemeFile);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pBadBlockFlags[d] && !m_pBadBlockFlags[d].Alloc(m_flashapi_p, m_dev_blocks)) missing = true;
    HostMem<unsigned char>* const both[2] = {&m_pBBTLogicPage[d], &m_pBBTPhysPage[d]};
    for (HostMem<unsigned char>* p : both)
      if (!*p) {
        if (p->Alloc(m_flashapi_p, m_page_sz_bytes))
          std::memset(*p, 0xFF, m_page_sz_bytes);
        else
          missing = true;
      }
  }
  if (m_pMustGoodBlocks.Alloc(m_flashapi_p, m_dev_blocks))
    std::memset(m_pMustGoodBlocks, 0, m_dev_blocks);
  else
    missing = true;
  // A socket without its buffers would get no table and no flags: refused.
  if (missing) m_refusal.Raise(kSchemeFile, __LINE__, "No Enough memory allocated");
  ReadMustGoodBlocks();
}

void BBMgr_MBBS_MPF_BCH4::ReadSettings() {
  mbbs::ReadPartitions(*this, Partitions(), kSchemeFile, m_refusal);
  u32 last = 0;
  m_flashapi_p->SFValueGet("ALG_MBBS: BBS 0 partition", &last);
  // A boundary past the partition table would place the groups otherwise than asked.
  if (last >= kParts) {
    m_refusal.Raise(kSchemeFile, __LINE__, "BBS Partition index error.");
    last = 0;
  }
  m_dwBBSPartition = last;

  // Absent settings keep the construction values, on a repeated Initialize too.
  m_dwUbootBlockGroup = 3;
  m_dwBBTInitVersion = 0;
  m_bResetBBTVersion = false;
  m_flashapi_p->SFValueGet("MBBS BCH4: Blocks Group for U-Boot", &m_dwUbootBlockGroup);
  if (m_dwUbootBlockGroup == 0) {
    // No group can be placed.
    m_refusal.Raise(kSchemeFile, __LINE__, "Parameter out of range: MBBS BCH4: Blocks Group for U-Boot ");
  } else if (IsPartitionUsed(last) && m_dwPartitionLength[last] % m_dwUbootBlockGroup) {
    // The last group still takes the partition's last blocks.
    SchemeRaise(bbm_err::kParameter, __LINE__, "U-Boot Size must be multiple of Blocks Group.");
  }
  u32 version = 0;
  if (m_flashapi_p->SFValueGet("MBBS BCH4: BB-Table Init Version", &version)) {
    m_dwBBTInitVersion = version;
    m_bResetBBTVersion = version != 0;
  }

  u32 location = m_dev_blocks - 1, reserved = 4;
  m_flashapi_p->SFValueGet("BB-Table location", &location);
  m_flashapi_p->SFValueGet("BB-Table reserved block number", &reserved);
  if (location >= m_dev_blocks || u64{location} + 1 < reserved || reserved < 2) {
    // The search would run below block 0 or past the device end.
    m_refusal.Raise(kSchemeFile, __LINE__, "BB-Table location or reserved block number error.");
    location = m_dev_blocks - 1;
    reserved = 4;
  }
  m_dwBBTLocation = location;
  m_dwBBTReservedBlocks = reserved;
  ose::dbgprintf("BBMgr_MBBS_MPF_BCH4: blocks %d, page %d + %d, U-Boot partitions 0 to %d in groups of %d\n",
                 static_cast<int>(m_dev_blocks), static_cast<int>(m_mainarea_sz_bytes),
                 static_cast<int>(m_spare_sz_bytes), static_cast<int>(m_dwBBSPartition),
                 static_cast<int>(m_dwUbootBlockGroup));
  ose::dbgprintf("BBMgr_MBBS_MPF_BCH4: table at %d, %d blocks searched, init version %d (%s)\n",
                 static_cast<int>(m_dwBBTLocation), static_cast<int>(m_dwBBTReservedBlocks),
                 static_cast<int>(m_dwBBTInitVersion), m_bResetBBTVersion ? "forced" : "kept");
}

void BBMgr_MBBS_MPF_BCH4::ReadMustGoodBlocks() {
  m_flashapi_p->EvtLogWrite("Good block information start");
  for (u32 k = 0; m_dev_blocks && k < m_dev_blocks - 1; ++k) {
    char name[48];
    std::snprintf(name, sizeof name, "Good Block %d number", static_cast<int>(k));
    u32 v = 0;
    if (!m_flashapi_p->SFValueGet(name, &v)) break;
    if (v >= m_dev_blocks) continue;
    if (m_pMustGoodBlocks) m_pMustGoodBlocks[v] = 1;
    char line[64];
    if (k < kShownGoodBlocks) {
      std::snprintf(line, sizeof line, "%d. block %d must be good", static_cast<int>(k), static_cast<int>(v));
      m_flashapi_p->EvtLogWrite(line);
    } else if (k == kShownGoodBlocks) {
      m_flashapi_p->EvtLogWrite("Only 20 items listed");
    }
  }
  m_flashapi_p->EvtLogWrite("Good block information end");
}

int BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  u8 failed = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    unsigned char* flags = m_pBadBlockFlags[d];
    if (!flags) continue;
    std::memset(flags, 0, m_dev_blocks);
    for (u32 k = 0; k < ListedCount(d); ++k) {
      const u32 b = ListedBlock(d, k);
      if (b >= m_dev_blocks) continue;
      flags[b] = 1;
      if (m_pMustGoodBlocks && m_pMustGoodBlocks[b]) {
        char line[64];
        std::snprintf(line, sizeof line, "Dut %d found bad block at %d", d, static_cast<int>(b));
        m_flashapi_p->EvtLogWrite(line);
        failed = static_cast<u8>(failed | (1u << d));
        break;
      }
    }
  }
  if (failed && FailSockets(failed, nullptr, 0, 0xFF)) r = 1;
  if (r == 0 && m_refusal.Refused()) return RefuseAllSockets(m_refusal.Text());
  if (r == 0) {
    MapBlocks();
    CreateBBT();
  }
  return r;
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u32* map = m_dwBlockMap[d];
    if (!map || !m_pBadBlockFlags[d]) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
    MapBlocks_Branch1(d, 0, m_dwBBSPartition);
    MapBlocks_Branch2(d, m_dwBBSPartition + 1);
    MapBlocks_BBT(d, m_dwBBTReservedBlocks);
  }
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(int dut, u32 first, u32 last) {
  // Groups of G from each Start; each needs a usable block, the last one
  // reaching past End when the size is not a multiple of G.
  const mbbs::InPlaceRule groups{.unit = m_dwUbootBlockGroup,
                                 .whole_units = false,
                                 .every_unit = true,
                                 .last_unit_past_end = true,
                                 .unused_fails = true};
  mbbs::PlaceInPlace(*this, Partitions(), groups, dut, first, last, m_pBadBlockFlags[dut], m_dwBlockMap[dut]);
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(int dut, u32 first) {
  mbbs::PlaceSkipping(*this, Partitions(), dut, first, m_dwBlockMap[dut], kSchemeFile);
}

bool BBMgr_MBBS_MPF_BCH4::HoldsImageBlock(int dut, u32 phys) const {
  const u32* map = m_dwBlockMap[dut];
  for (u32 l = 0; l + 2 < m_dev_blocks; ++l)
    if (map[l] == phys && m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, l)) return true;
  return false;
}

void BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(int dut, u32 reserved) {
  u32* map = m_dwBlockMap[dut];
  const unsigned char* flags = m_pBadBlockFlags[dut];
  if (m_dev_blocks < 2) return;
  u32 found = 0;
  u32 table[2] = {kNoBlock, kNoBlock};
  for (u32 i = 0; i < reserved && i <= m_dwBBTLocation && found < 2; ++i) {
    const u32 b = m_dwBBTLocation - i;
    // A block that already holds an image block on this socket would be
    // programmed twice: passed over as a bad one.
    if (flags[b] || HoldsImageBlock(dut, b)) continue;
    table[found++] = b;
  }
  if (found == 0) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Not enough blocks to store BBTable on SKT %d \n",
                  static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
    FailSocket(dut, msg);
  }
  // With one table block only, the mirror is not written on this socket.
  map[m_dev_blocks - 1] = table[0];
  map[m_dev_blocks - 2] = table[1];
}

void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    unsigned char* page = m_pBBTLogicPage[d];
    const unsigned char* flags = m_pBadBlockFlags[d];
    if (!page || !flags || !m_table_fits) continue;
    unsigned char* version = page + m_mainarea_sz_bytes + kVersionAt;
    *version = static_cast<unsigned char>(*version + 1);
    if (!(m_BBTExist & (1u << d))) {
      std::memset(page, 0xFF, m_page_sz_bytes);
      for (u32 b = 0; b < m_dev_blocks; ++b)
        if (flags[b]) page[b / 4] &= m_saBBMark[b % 4];
    }
    if (m_bResetBBTVersion) *version = static_cast<unsigned char>(m_dwBBTInitVersion);
  }
}

void BBMgr_MBBS_MPF_BCH4::MoveUnits(unsigned char* phys, unsigned char* logic, bool to_phys) const {
  const u32 sectors = m_mainarea_sz_bytes / kSector;
  const u32 unit = kSector + kCodeBytes;
  // The codes of every sector must fit the spare area.
  if (kCodeBytes * sectors > m_spare_sz_bytes) return;
  auto move = [to_phys](unsigned char* p, unsigned char* l, u32 n) {
    to_phys ? std::memcpy(p, l, n) : std::memcpy(l, p, n);
  };
  for (u32 k = 0; k < sectors; ++k) {
    move(phys + unit * k, logic + kSector * k, kSector);
    move(phys + unit * k + kSector, logic + m_mainarea_sz_bytes + kCodeBytes * k, kCodeBytes);
  }
  const u32 from = m_mainarea_sz_bytes + kCodeBytes * sectors;
  move(phys + unit * sectors, logic + from, m_page_sz_bytes - from);
}

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(unsigned char* phys, unsigned char* logic) {
  if (!phys || !logic)
    SchemeRaise(bbm_err::kParameter, __LINE__, "ConvertLogicPageToPhysicalPage() Parameter error");
  else
    MoveUnits(phys, logic, true);
}

void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(unsigned char* logic, unsigned char* phys) {
  if (!phys || !logic)
    SchemeRaise(bbm_err::kParameter, __LINE__, "ConvertPhysicalPageToLogicPage() Parameter error");
  else
    MoveUnits(phys, logic, false);
}

int BBMgr_MBBS_MPF_BCH4::TableIndex(u32 blk) const {
  if (m_dev_blocks >= 1 && blk == m_dev_blocks - 1) return 0;
  if (m_dev_blocks >= 2 && blk == m_dev_blocks - 2) return 1;
  return -1;
}

void BBMgr_MBBS_MPF_BCH4::BuildTablePage(int dut, int index) {
  unsigned char* logic = m_pBBTLogicPage[dut];
  unsigned char* spare = logic + m_mainarea_sz_bytes;
  std::memcpy(spare + kMagicAt, m_sTableMagic[index], two_bit_table::kSignatureBytes);
  for (u32 k = 0; k < m_mainarea_sz_bytes / kSector; ++k)
    BCH_4bits_m13(logic + kSector * k, spare + kCodeBytes * k, kSector, kCodeBytes);
  ConvertLogicPageToPhysicalPage(m_pBBTPhysPage[dut], logic);
  BBMgr_SwapEndian(m_pBBTPhysPage[dut], 0, nullptr, 0);
}

int BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  const int index = TableIndex(blk);
  int r = 0;
  if (index < 0) {
    r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    socket_maps::NullUnmapped(m_dwBlockMap, m_dev_blocks, blk, mode, data);
  } else if (page != 0) {
    // The rest of a table block stays erased on every socket.
    mode = DATA_MODE_COMMON;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
  } else {
    // Built here, not looked up: the table blocks usually lie past the image.
    mode = DATA_MODE_PER_DUT;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
      data[d] = nullptr;
      const u32* map = m_dwBlockMap[d];
      if (!m_table_fits || !map || map[blk] >= m_dev_blocks || !m_pBBTLogicPage[d] || !m_pBBTPhysPage[d]) continue;
      BuildTablePage(d, index);
      data[d] = m_pBBTPhysPage[d];
    }
  }
  m_served.Keep(blk, page, data);
  return r;
}

int BBMgr_MBBS_MPF_BCH4::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

u32 BBMgr_MBBS_MPF_BCH4::NumBlocksProgGet() { return m_dev_blocks; }

int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
  m_BBTExist = 0xF0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (m_flashapi_p->SocketStateGet(static_cast<u16>(4 - d)) != ProgAPIConst::SOCKET_ACTIVE)
      m_BBTExist = static_cast<unsigned char>(m_BBTExist | (1u << d));
    HostMem<unsigned char>* const both[2] = {&m_pBBTLogicPage[d], &m_pBBTPhysPage[d]};
    for (HostMem<unsigned char>* p : both)
      if (*p) std::memset(*p, 0xFF, m_page_sz_bytes);
  }
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& blk, int& page) {
  blk = static_cast<int>(m_dwBBTLocation) - index;
  page = 0;
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int, u16** pages) {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (m_BBTExist & (1u << d)) continue;
    unsigned char* phys = m_pBBTPhysPage[d];
    unsigned char* logic = m_pBBTLogicPage[d];
    if (!phys || !logic || !pages[d]) continue;
    BBTable_Flexmemcpy(phys, reinterpret_cast<const unsigned char*>(pages[d]), 0, 0);
    ConvertPhysicalPageToLogicPage(logic, phys);
    BBMgr_SwapEndian(logic, 0, nullptr, 0);
    if (two_bit_table::KindAt(logic + m_mainarea_sz_bytes + kMagicAt))
      m_BBTExist = static_cast<unsigned char>(m_BBTExist | (1u << d));
  }
  return (m_BBTExist & 0x0F) != 0x0F ? 1 : 0;
}

bool BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(unsigned char* bad_map) {
  if (!m_table_fits || (m_BBTExist & 0x0F) != 0x0F) return false;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const unsigned char* table = m_pBBTLogicPage[d];
    if (!table || m_flashapi_p->SocketStateGet(static_cast<u16>(4 - d)) != ProgAPIConst::SOCKET_ACTIVE) continue;
    for (u32 b = 0; b < m_dev_blocks; ++b)
      if (((table[b / 4] >> (2 * (b % 4))) & 3) == 0) bad_map[b] = static_cast<unsigned char>(bad_map[b] | (1u << d));
  }
  return true;
}
