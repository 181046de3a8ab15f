#include "bbm/partition/BBMgr_MPF_DWSM.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BchEncoder.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip MPF DWMS", 0xED, "..\\BBMgr_Skip_MPF_DWMS", &BBMgr_MPF_DWSM::Construct)

using namespace AlgorithmTypes;

const MPFModel::Variant BBMgr_MPF_DWSM::kVariant = {.file = kSchemeFile, .announce = ANNOUNCE_ALL};

namespace {
const u8 kListSignature[4] = {0xBA, 0xDD, 0xB1, 0x0C};
const u8 kStatusSignature[4] = {'S', 'T', 'A', 'T'};
const u8 kStatusFlags[4] = {0x00, 0x01, 0x00, 0x01};
constexpr u32 kStatusZeroAt = 1266;
constexpr u32 kStatusCrcAt = 2020;
constexpr u32 kPagesPerDut = 2;
}  // namespace

u16 DwsmCrc16(const u8* data, u32 len) {
  u32 reg = 0x4F4E;
  for (u32 i = 0; i < len; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      const u32 in = (data[i] >> bit) & 1u;
      const u32 top = (reg >> 15) & 1u;
      reg = (reg << 1) & 0xFFFFu;
      if (top != in) reg ^= 0x8005u;
    }
  return static_cast<u16>(reg);
}

BBMgr_MPF_DWSM::~BBMgr_MPF_DWSM() { ose::dbgprintf("BBMgr_MPF_DWSM: dtor\n"); }

BadBlockMgr* BBMgr_MPF_DWSM::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MPF_DWSM>(params); }

void BBMgr_MPF_DWSM::AfterPlacement() {
  MPFModel::AfterPlacement();
  m_main_bytes = m_dev_word_size * m_page_size;
  m_spare_bytes = m_dev_word_size * m_spare_sz;
  m_raw_page_bytes = m_main_bytes + m_spare_bytes;
  m_block_bytes = m_pages_per_blk * m_raw_page_bytes;
}

void BBMgr_MPF_DWSM::AfterPartitionsRead() {
  char name[48];
  for (u32 n = 0; n < 16; ++n) {
    std::snprintf(name, sizeof name, "QMP Partition %u Attribute", static_cast<unsigned>(n + 1));
    ReadRequired(name, &m_dwPartitionAttribute[n], __LINE__);
  }
}

void BBMgr_MPF_DWSM::Initialize() {
  MPFModel::Initialize();
  // Block 0 carries the built pages whatever the partitions select.
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  m_flashapi_p->SectorSelectUpdate();
  void* ws = nullptr;
  m_workspace_size = m_flashapi_p->WorkSpaceGet(&ws);
  m_workspace = static_cast<u8*>(ws);
  m_pages_ready = false;
  if (!m_workspace || static_cast<u64>(m_workspace_size) < 2ull * MAX_SOCKET_NUM * m_raw_page_bytes) {
    // No pages are built into a space that cannot hold them: refused.
    Refuse(__LINE__, "Work Space not large enough, check Database !!!", bbm_err::kWorkSpace);
    m_workspace_size = m_workspace ? m_workspace_size : 0;
    m_workspace = nullptr;
  }
}

u8* BBMgr_MPF_DWSM::ListPage(int dut) const {
  if (!m_workspace || !m_pages_ready) return nullptr;
  return m_workspace + static_cast<u64>(kPagesPerDut) * dut * m_raw_page_bytes;
}

u8* BBMgr_MPF_DWSM::StatusPage(int dut) const {
  u8* list = ListPage(dut);
  return list ? list + m_raw_page_bytes : nullptr;
}

void BBMgr_MPF_DWSM::CodeSectors(u8* page) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x201B, 8);
  if (!bch) return;
  for (u32 i = 0; i < kCodedSectors; ++i) {
    if (512 * (i + 1) > m_main_bytes || kCodeAt + kCodeSlot * i + kCodeBytes > m_spare_bytes) break;
    ecc::BchRegister r;
    bch->Feed(r, page + 512 * i, 512);
    bch->Pack(r, page + m_main_bytes + kCodeAt + kCodeSlot * i, kCodeBytes, ecc::ParityPacking::kMsbFirst);
  }
}

void BBMgr_MPF_DWSM::BuildPages(int dut) {
  u8* list = m_workspace + static_cast<u64>(kPagesPerDut) * dut * m_raw_page_bytes;
  u8* status = list + m_raw_page_bytes;
  const u32 c = ListedCount(dut);
  // The list, its count and its CRC must fit the main area.
  const u32 room = m_main_bytes >= 8 ? (m_main_bytes - 8) / 2 : 0;
  const u32 n = c < room ? c : room;
  std::memcpy(list, kListSignature, 4);
  bo::PutBE16(list + 4, static_cast<u16>(c));
  for (u32 k = 0; k < n; ++k) bo::PutBE16(list + 6 + 2 * k, static_cast<u16>(ListedBlock(dut, k)));
  if (m_main_bytes >= 8) bo::PutLE16(list + 6 + 2 * n, DwsmCrc16(list, 6 + 2 * n));
  if (m_main_bytes >= kStatusCrcAt + 2) {
    std::memcpy(status, kStatusSignature, 4);
    bo::PutBE16(status + 4, static_cast<u16>(c));
    std::memcpy(status + 6, kStatusFlags, 4);
    std::memset(status + 10, 0x00, 6);
    std::memset(status + kStatusZeroAt, 0x00, 4);
    bo::PutLE16(status + kStatusCrcAt, DwsmCrc16(status, kStatusCrcAt));
  }
  CodeSectors(list);
  CodeSectors(status);
}

int BBMgr_MPF_DWSM::BadBlocksReadNotify() {
  const int result = MPFModel::BadBlocksReadNotify();
  if (!m_workspace) return result;
  std::memset(m_workspace, 0xFF, m_workspace_size);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) BuildPages(d);
  m_pages_ready = true;
  return result;
}

int BBMgr_MPF_DWSM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  bool all_mapped = true;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) all_mapped = all_mapped && m_dwBlockMap[d] && m_dwBlockMap[d][0] != kUnused;
  if (blk != 0 || (page >= kBuiltPages && all_mapped)) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    // The second request of the streaming path: the pages given on the first stay.
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_given[d];
    pseudo_window::Fill(info, data, m_raw_page_bytes);
    return 0;
  }
  int result = 0;
  if (page >= kBuiltPages) result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    // A socket with no block for logical block 0 gets no data for it.
    const bool mapped = m_dwBlockMap[d] && m_dwBlockMap[d][0] != kUnused;
    if (page < kBuiltPages) data[d] = page == kBuiltPages - 1 ? StatusPage(d) : ListPage(d);
    if (!mapped) data[d] = nullptr;
    m_given[d] = data[d];
  }
  return result;
}
