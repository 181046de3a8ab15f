#include "bbm/controller/BBMgr_MPF_MECC.h"

#include <cstdio>
#include <cstring>

#include "bbm/controller/ComputeNFC_ECC.h"
#include "ose.h"

BBM_REGISTER_SCHEME("MPF MECC", 0xEA, "..\\BBMgr_MPF_MECC", &BBMgr_MPF_MECC::Construct)

namespace {

void LogCode(PartitionTemplate& s, const char* fmt, const u8* c) {
  std::snprintf(s.m_szMsg, sizeof s.m_szMsg, fmt, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  s.m_flashapi_p->EvtLogWrite(s.m_szMsg);
}

// Called with the bit map in place, before any exchange: the header's parity
// stands until the self-test has run, then sectors 0 and 1 are coded over the
// page as the controller reads it.
void MeccCode(PartitionTemplate& t, u8* page) {
  auto& s = static_cast<BBMgr_MPF_MECC&>(t);
  using nfc_table::kParityAt;
  using nfc_table::kParityBytes;
  using nfc_table::kSectorBytes;
  if (s.m_page_sz_bytes < kSectorBytes) return;
  const int kind = two_bit_table::KindAt(page + nfc_table::kHeaderAt);
  nfc_table::PutHeader(page, kind);
  u8 c[kParityBytes];
  const nfc_table::SectorEncoder enc = s.m_sectorCode ? s.m_sectorCode : &ComputeNFC_ECC_IMX35;
  if (nfc_table::KnownParity(kind)) {
    nfc_table::HeaderParity(enc, kind, c);
    if (s.m_dwDebugLevel != 0) LogCode(s, "ecc-SanityChk %X %X %X %X %X %X %X %X %X", c);
    nfc_table::ReportWrongParity(s, kSchemeFile, __LINE__, kind, c, "BB-TABLE ECC Calculation Error! %X %X %X ", false);
  }
  if (s.m_dev_word_size == 2) s.SwapEndianBuff(page, s.m_page_sz_bytes);
  // The encoder takes the low bits of byte 519 into the last symbol: the
  // parity places are cleared before each sector is coded.
  for (u32 sec = 0; sec < 2 && (sec + 1) * kSectorBytes <= s.m_page_sz_bytes; ++sec) {
    u8* at = page + sec * kSectorBytes + kParityAt;
    std::memset(at, 0xFF, kParityBytes);
    enc(page, c, static_cast<int>(sec * kSectorBytes));
    std::memcpy(at, c, kParityBytes);
    if (sec == 0 && s.m_dwDebugLevel > 1) LogCode(s, "ecc-tbl0Check %X %X %X %X %X %X %X %X %X", c);
    if (sec == 1 && s.m_dwDebugLevel != 0) LogCode(s, "ecc-tbl1Check %X %X %X %X %X %X %X %X %X", c);
  }
}

// Signature at spare bytes 0..3 of sector 0, two 0xFF after the version; table
// bytes from 512 on in sector 1.
const TemplateVariant::Writer kWriter = {.sig_pos = 512,
                                         .ff_after_version = 2,
                                         .positions = two_bit_table::kShift16From512,
                                         .swap = TemplateVariant::Writer::kSwapNone,
                                         .code = &MeccCode};
const two_bit_table::ReadLayout kReader = {
    .sig_pos = 512, .positions = two_bit_table::kShift16From512, .prefix = "BBMgr_MPF_MECC- "};
const TemplateVariant kVariant = {
    .class_name = "BBMgr_MPF_MECC", .file = kSchemeFile, .writer = &kWriter, .reader = &kReader, .pre_prog_blocks = 1};
}  // namespace

BBMgr_MPF_MECC::~BBMgr_MPF_MECC() { ose::dbgprintf("BBMgr_MPF_MECC: dtor\n"); }
BadBlockMgr* BBMgr_MPF_MECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_MPF_MECC>(p); }
const TemplateVariant& BBMgr_MPF_MECC::Var() const { return kVariant; }

void BBMgr_MPF_MECC::TablePageLine(u32 blk, u32 page) {
  if (m_dwBBTEnabled == 0) PartitionTemplate::TablePageLine(blk, page);
}

void BBMgr_MPF_MECC::PrintMappedBlocks(int dut) {
  if (!m_dwBlockMap[dut]) return;
  for (u32 k = 0; k < ListedCount(dut); ++k) {
    const u32 b = ListedBlock(dut, k);
    if (b >= m_dev_blocks) continue;
    std::snprintf(m_szMsg, sizeof m_szMsg, "SKT:%d, Blocks mapped %d --> %d", 4 - dut, b, m_dwBlockMap[dut][b]);
    Log();
  }
}
