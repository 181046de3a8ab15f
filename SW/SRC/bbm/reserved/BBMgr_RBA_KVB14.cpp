#include "bbm/reserved/BBMgr_RBA_KVB14.h"

#include <cstring>

#include "bbm/RsEncoder.h"
#include "ose.h"

BBM_REGISTER_SCHEME("RBAKVB14", 0x115, "..\\BBMgr_RBA_KVB14", &BBMgrRBAKVB14::Construct)

namespace {
const RbaRules kRules = {.file = kSchemeFile,
                         .copy_file = kSchemeFile,
                         .range_lines = {343, 346, 349, 352},
                         .numbers = RbaRules::kLittle32,
                         .magic = 0x8192A5A6u,
                         .copies = RbaRules::kSingle};
constexpr u32 kUnitData = 512;
constexpr u32 kUnitSpare = 16;
constexpr u32 kUnit = kUnitData + kUnitSpare;
constexpr u32 kCoveredSpare = 6;
}  // namespace

BBMgrRBAKVB14::~BBMgrRBAKVB14() { ose::dbgprintf("BBMgrRBAKVB14: dtor\n"); }
BadBlockMgr* BBMgrRBAKVB14::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgrRBAKVB14>(p); }
const RbaRules& BBMgrRBAKVB14::Rules() const { return kRules; }

void BBMgrRBAKVB14::Initialize() {
  m_usUBAStart = 1;
  m_usUBABlocks = 959;
  m_usRBAStart = 960;
  m_usRBABlocks = m_dev_blocks - 960;
  m_usBBTBlock = 0;
  m_usBBTDupBlock = 0;
  if (!m_width_checked && m_dev_word_bits != 8 && m_dev_word_bits != 16)
    SchemeRaise(bbm_err::kParameter, 419, "device data width specified niether 16 nor 8!?");
  m_width_checked = true;
  InitializeArea();
}

bool BBMgrRBAKVB14::PageLayoutFits() const {
  // The units fill the main area and fit the raw page.
  return m_mainarea_sz_bytes % kUnitData == 0 && m_mainarea_sz_bytes / kUnitData * kUnit <= m_rawpage_sz_bytes;
}

void BBMgrRBAKVB14::DeselectedRange(u32& from, u32& to) const {
  from = m_usRBAStart;
  to = m_dev_blocks;
}

void BBMgrRBAKVB14::LayStream(unsigned char* page) {
  // The main-area stream goes out 512 bytes per unit, from the last unit
  // down so that no unit overwrites data not yet moved.
  const u32 units = m_mainarea_sz_bytes / kUnitData;
  for (u32 k = units; k-- > 1;) std::memmove(page + kUnit * k, page + kUnitData * k, kUnitData);
  for (u32 k = 0; k < units; ++k) std::memset(page + kUnit * k + kUnitData, 0xFF, kUnitSpare);
  std::memset(page + kUnit * units, 0, m_rawpage_sz_bytes - kUnit * units);
  // On a large page a unit's data covers the device's bad-block mark byte
  // (first spare byte): it stays erased, else the programmed block 0 reads
  // as a factory bad block at the next scan. The unit's code covers it as it is.
  if (m_spare_sz_bytes > 0) page[m_mainarea_sz_bytes] = 0xFF;
}

void BBMgrRBAKVB14::SpareCode(unsigned char* page) {
  for (u32 k = 0; k < m_mainarea_sz_bytes / kUnitData; ++k)
    Calculate_ECC(page + kUnit * k, page + kUnit * k + kUnitData);
}

void BBMgrRBAKVB14::Calculate_ECC(const unsigned char* data, unsigned char* spare) {
  const ecc::RsEncoder* rs = ecc::RsCode(0x409);
  if (!rs) return;
  // 518 message bytes read as little-endian 16-bit words, high byte first.
  unsigned char msg[kUnitData + kCoveredSpare];
  std::memcpy(msg, data, kUnitData);
  std::memcpy(msg + kUnitData, spare, kCoveredSpare);
  ecc::RsRegister r;
  for (u32 i = 0; i < sizeof msg; i += 2) {
    rs->Feed(r, msg[i + 1]);
    rs->Feed(r, msg[i]);
  }
  // Eight 10-bit symbols, highest degree first, as one 80-bit string cut
  // into five 16-bit words stored low byte first.
  u64 hi = 0, lo = 0;  // the 80 bits: hi holds the top 16
  for (u32 i = 8; i-- > 0;) {
    const u32 sym = rs->Parity(r, i) & 0x3FF;
    hi = (hi << 10) | (lo >> 54);
    lo = (lo << 10) | sym;
  }
  hi &= 0xFFFF;
  u16 words[5];
  words[0] = static_cast<u16>(hi);
  for (int w = 1; w < 5; ++w) words[w] = static_cast<u16>(lo >> (16 * (4 - w)));
  for (int w = 0; w < 5; ++w) {
    spare[kCoveredSpare + 2 * w] = static_cast<u8>(words[w]);
    spare[kCoveredSpare + 2 * w + 1] = static_cast<u8>(words[w] >> 8);
  }
}
