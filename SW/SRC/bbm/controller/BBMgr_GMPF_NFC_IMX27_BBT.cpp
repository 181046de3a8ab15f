/*
 * Keeps two table copies per socket on the highest good blocks of the top four, outside the
 * partitions. Initialize refuses partitions that reach into these blocks and selects the two
 * logical table blocks for programming. AfterMapping then points them at physical blocks for each
 * socket, and PageDataGet builds page 0 of each copy when it is asked for. The table pages live in
 * m_pBBTPageBuf, which both copies share, so a request for one replaces the other.
 */
#include "bbm/controller/BBMgr_GMPF_NFC_IMX27_BBT.h"

#include <cstdio>

#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF IMX27 BBT", 0x10E, "..\\BBMgr_GMPF_NFC_IMX27_BBT", &BBMgr_GMPF_NFC_IMX27_BBT::Construct)

namespace {
// Shared by every object of the class and kept from one job to the next.
s32 max_partitions = 0;
u32 alg_debug = 0;
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_NFC_IMX27_BBT", .file = kSchemeFile, .pre_prog_blocks = 2};
}  // namespace

BBMgr_GMPF_NFC_IMX27_BBT::~BBMgr_GMPF_NFC_IMX27_BBT() { ose::dbgprintf("BBMgr_GMPF_NFC_IMX27_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_NFC_IMX27_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_NFC_IMX27_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_NFC_IMX27_BBT::Var() const { return kVariant; }
u32& BBMgr_GMPF_NFC_IMX27_BBT::AlgDebug() const { return alg_debug; }
s32& BBMgr_GMPF_NFC_IMX27_BBT::MaxPartitions() const { return max_partitions; }

// With 1024 blocks the copies own 1020 to 1023, so a last partition ending at 1019 passes and one
// ending at 1020 is refused. Devices of four blocks or fewer are refused before the subtraction
// could wrap.
void BBMgr_GMPF_NFC_IMX27_BBT::Initialize() {
  ImxNfcTemplate::Initialize();
  // With no partition used the comparison meets partition 16's unused Start.
  const u32 end = m_dwUsedPartitions ? m_dwDevicePartitionEndBlock[m_dwUsedPartitions - 1]
                                     : m_dwDevicePartitionStartBlock[kParts - 1];
  // The top blocks are the table copies': a partition reaching them would
  // share them, its data there giving way to the tables.
  if (m_dev_blocks < kReserved + 1 || end > m_dev_blocks - kReserved - 1)
    RefusePartitions(__LINE__, "There are no enough blocks for BBTs.");
  using AlgorithmTypes::PROGRAM_SECTOR_OP;
  // No accepted partition covers the table blocks, so they have to be selected for programming by
  // themselves.
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 2, true);
  m_flashapi_p->SectorSelectUpdate();
}

void BBMgr_GMPF_NFC_IMX27_BBT::NewDevicesNotify() {
  ImxNfcTemplate::NewDevicesNotify();
  // Block numbers noted for the previous devices must not be taken for those of the new ones.
  for (u32& b : m_bbt.m_dwBBTBlock) b = 0;
}

// Walks down from the top and gives the first good block to the main table and the second to the
// mirror. With 1024 blocks and 1022 bad, 1023 stays in place and 1022 goes to 1021.
void BBMgr_GMPF_NFC_IMX27_BBT::AfterMapping(int s) {
  u32* map = m_dwBlockMap[s];
  const u32 logical[2] = {m_dev_blocks - 1, m_dev_blocks - 2};
  u32 k = 0;
  // The test against m_dev_blocks keeps the candidate from wrapping below block 0.
  for (u32 c = 1; c <= kReserved && c <= m_dev_blocks && k < 2; ++c) {
    const u32 cand = m_dev_blocks - c;
    if (!IsListedBad(s, cand)) map[logical[k++]] = cand;
  }
  if (k == 2) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d ", 4 - s,
                  logical[0], map[logical[0]], logical[1], map[logical[1]]);
    Log();
    return;
  }
  // Here all the reserved blocks were tried and k of them were good, so the rest is the bad count:
  // one good block out of four reports 3.
  std::snprintf(m_szMsg, sizeof m_szMsg, "Too many bad (%d) blocks in BBTs reserved blocks on DUT%d", kReserved - k,
                SocketNumChange(s + 1));
  Log();
  FailSockets(static_cast<u8>(1u << s), nullptr, kReserved - k, kReservedFail);
}

void BBMgr_GMPF_NFC_IMX27_BBT::PrintMapping() {
  if (m_dwDebugLevel != 0) PrintPartitionTables(static_cast<u32>(max_partitions));
}

int BBMgr_GMPF_NFC_IMX27_BBT::BB_TableAnalyzeResult(int i, u16** words) {
  if (!ImxNfcTemplate::BB_TableAnalyzeResult(i, words)) return 0;
  // Read on only while a socket still has no table.
  return m_bbt.AllActiveTabled() ? 0 : 1;
}

int BBMgr_GMPF_NFC_IMX27_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                          ImagePageInfo& info) {
  const bool table_block = blk + 2 >= m_dev_blocks && blk < m_dev_blocks;
  if (table_block && page == 0 && pseudo_window::Is(info)) return ServeBuiltPages(mode, data, info, kAllDuts);
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (!table_block) return r;
  // The other pages of the table blocks are not programmed.
  data[0] = nullptr;
  // data[0] is already null at this point, so missing page buffers lead to no table data rather
  // than to the image's page.
  if (page != 0 || !TablePagesReady()) return r;
  mode = DATA_MODE_PER_DUT;
  const int kind = blk == m_dev_blocks - 1 ? two_bit_table::kMain : two_bit_table::kMirror;
  // Each socket has its own list of bad blocks, hence four separate pages under DATA_MODE_PER_DUT.
  for (int s = 0; s < 4; ++s) {
    BuildTablePage(s, kind, false);
    data[s] = m_pBBTPageBuf[s];
  }
  return r;
}
