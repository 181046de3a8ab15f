#include "bbm/reserved/BBMgr_RBA4BCM.h"

#include <cstring>

#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BCM Rererved Style", 0xC1, "..\\BBMgr_RBA4BCM", &BBMgrRBA4BCM::Construct)

namespace {
const RbaRules kRules = {.file = kSchemeFile,
                         .copy_file = kSchemeFile,
                         .total_line = "Device Total Blocks=%d, Reserved Area Blocks",
                         .range_lines = {283, 286, 289, 293},
                         .count_listed = false,
                         .count_consumed = true,
                         .zero_pages = false,
                         .block0_line = false,
                         .copies = RbaRules::kUpThenDown};
constexpr u32 kSector = 512;
constexpr u32 kData = 9;  // spare bytes taken as 0xFF into the code
constexpr u32 kCode = 7;
}  // namespace

BBMgrRBA4BCM::~BBMgrRBA4BCM() { ose::dbgprintf("BBMgrRBA4BCM: dtor\n"); }
BadBlockMgr* BBMgrRBA4BCM::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgrRBA4BCM>(p); }
const RbaRules& BBMgrRBA4BCM::Rules() const { return kRules; }

void BBMgrRBA4BCM::Initialize() {
  m_usRBABlocks = m_dev_blocks / 1024 * 32;
  m_usRBAStart = m_dev_blocks - m_usRBABlocks;
  m_usUBAStart = 0;
  m_usUBABlocks = m_usRBAStart;
  // Below 32 blocks the positions wrap past the device end and are refused.
  m_usBBTBlock = m_usRBAStart - (m_mainarea_sz_bytes > 2048 ? 16 : 32);
  m_usBBTDupBlock = m_usRBAStart - 1;
  InitializeArea();
}

void BBMgrRBA4BCM::DeselectedRange(u32& from, u32& to) const {
  from = m_usRBAStart;
  to = m_dev_blocks;
}

void BBMgrRBA4BCM::SpareCode(unsigned char* page) {
  // Each sector with nine 0xFF bytes, whatever its spare bytes hold.
  unsigned char msg[kSector + kData];
  std::memset(msg + kSector, 0xFF, kData);
  unsigned char* spare = page + m_mainarea_sz_bytes;
  for (u32 i = 0; i * kSector < m_mainarea_sz_bytes; ++i) {
    const u32 n = m_mainarea_sz_bytes - i * kSector < kSector ? m_mainarea_sz_bytes - i * kSector : kSector;
    std::memset(msg, 0, kSector);
    std::memcpy(msg, page + i * kSector, n);
    nand_calculate_ecc_BRCM_bch(msg, spare + 16 * i + kData, 13, 4224, 4172, 4, kSector + kData, kCode);
  }
}
