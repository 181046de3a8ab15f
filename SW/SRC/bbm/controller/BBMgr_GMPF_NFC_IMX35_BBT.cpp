/*
 * Finishes a table page for the i.MX35 controller by adding sector parity and, on a 16-bit bus,
 * exchanging the bytes. The class itself is mostly data: kWriter and kReader describe the page
 * layout, kVariant joins them, and Var() hands the result to the partition template. Imx35Code is
 * reached through kWriter.code and expects the header and bit map to be in the page already.
 */
#include "bbm/controller/BBMgr_GMPF_NFC_IMX35_BBT.h"

#include <cstdio>
#include <cstring>

#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/NfcTableHeader.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC BBT ECC", 0xDC, "..\\BBMgr_GMPF_NFC_IMX35_BBT",
                    &BBMgr_GMPF_NFC_IMX35_BBT::Construct)

namespace {

constexpr u32 kCodedSectors = 4;

// The format must take the block number and then nine code bytes, in that order.
void LogCode(PartitionTemplate& s, const char* fmt, u32 blk, const u8* c) {
  std::snprintf(s.m_szMsg, sizeof s.m_szMsg, fmt, blk, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  s.m_flashapi_p->EvtLogWrite(s.m_szMsg);
}

// Called with the bit map in place: the constant header, the encoder's
// self-test, the parity of sectors 0..3, then the exchange of a 16-bit bus.
void Imx35Code(PartitionTemplate& s, u8* page) {
  using nfc_table::kParityAt;
  using nfc_table::kParityBytes;
  using nfc_table::kSectorBytes;
  if (s.m_page_sz_bytes < kSectorBytes) return;
  // The block is not passed in, so the kind is read back from the header in the page. The block
  // number derived from it serves the log lines only.
  const int kind = two_bit_table::KindAt(page + nfc_table::kHeaderAt);
  const u32 blk = kind == two_bit_table::kMain ? s.m_dev_blocks - 1 : s.m_dev_blocks - 2;
  u8 c[kParityBytes];
  if (nfc_table::KnownParity(kind)) {
    nfc_table::HeaderParity(&ComputeNFC_ECC_IMX35, kind, c);
    if (s.m_dwDebugLevel != 0) LogCode(s, "ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", blk, c);
    nfc_table::ReportWrongParity(s, kSchemeFile, __LINE__, kind, c,
                                 "BB-TABLE ECC Calculation Error! %X %X %X", false);
  }
  static const char* const kLines[kCodedSectors] = {
      "ecc-tbl0Check blk:%d  %X %X %X %X %X %X %X %X %X", "ecc-tbl1Check blk:%d  %X %X %X %X %X %X %X %X %X",
      "ecc-tbl2Check blk:%d  %X %X %X %X %X %X %X %X %X", "ecc-tbl3Check blk:%d  %X %X %X %X %X %X %X %X %X"};
  // Debug level 1 logs sector 0, level 2 adds sector 1, and level 3 shows all four.
  static const u32 kLevel[kCodedSectors] = {1, 2, 3, 3};
  // Only whole sectors are coded: a 2112-byte page holds exactly four of 528 bytes, a 2048-byte
  // page just three.
  for (u32 sec = 0; sec < kCodedSectors && (sec + 1) * kSectorBytes <= s.m_page_sz_bytes; ++sec) {
    u8* at = page + sec * kSectorBytes + kParityAt;
    // The parity place is reset to erased before encoding, so bytes that stood there earlier have
    // no part in the result.
    std::memset(at, 0xFF, kParityBytes);
    ComputeNFC_ECC_IMX35(page, c, static_cast<int>(sec * kSectorBytes));
    std::memcpy(at, c, kParityBytes);
    if (s.m_dwDebugLevel >= kLevel[sec]) LogCode(s, kLines[sec], blk, c);
  }
  // Last on purpose: the parity is computed over the unexchanged page and then exchanged along
  // with the data. Option flag 8 suppresses this step.
  if (s.m_dev_word_size == 2 && !s.m_flashapi_p->OptionFlagGet(8)) s.SwapEndianBuff(page, s.m_page_sz_bytes);
}

// kSwapNone leaves the exchange to Imx35Code, which must do it after the parity; a second exchange
// would undo the first.
const TemplateVariant::Writer kWriter = {.sig_pos = 512,
                                         .ff_after_version = 2,
                                         .positions = two_bit_table::kSectors528,
                                         .swap = TemplateVariant::Writer::kSwapNone,
                                         .code = &Imx35Code};
const two_bit_table::ReadLayout kReader = {
    .sig_pos = 512, .positions = two_bit_table::kSectors528, .prefix = "GMPF_NFC_BBT_ECC- "};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_NFC_BBT_ECC",
                                  .file = kSchemeFile,
                                  .writer = &kWriter,
                                  .reader = &kReader,
                                  .pre_prog_blocks = 1};
}  // namespace

BBMgr_GMPF_NFC_IMX35_BBT::~BBMgr_GMPF_NFC_IMX35_BBT() { ose::dbgprintf("BBMgr_GMPF_NFC_IMX35_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_NFC_IMX35_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_NFC_IMX35_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_NFC_IMX35_BBT::Var() const { return kVariant; }
