#include "bbm/controller/BBMgr_MPF_DaVinci_BBT.h"

#include <cstdio>

#include "bbm/controller/ReedSolomonECC.h"
#include "ose.h"

BBM_REGISTER_SCHEME("MPF DavinCi with Bbt", 0x13E, "..\\BBMgr_MPF_DaVinci_BBT", &BBMgr_MPF_DaVinci_BBT::Construct)

namespace {
// Every row coded over the page as it stands, in order: the parity of rows
// 0..3 lands in row 4 before row 4 is coded.
void RowParity(PartitionTemplate& s, u8* page) {
  using C = BBMgr_MPF_DaVinci_BBT;
  u32 dut = 0;  // the DUT index whose buffer this is
  while (dut < 3 && s.m_pBBTPageBuf[dut] != page) ++dut;
  for (u32 r = 0; r < s.m_page_sz_bytes / 512; ++r) {
    const u32 at = C::kParityAt + C::kParityStep * r;
    if (at + C::kParityBytes > s.m_page_sz_bytes) break;
    u8* e = page + at;
    Compute512_ReedSolomon(page + 512 * r, e);
    if (s.m_dwDebugLevel != 0) {
      std::snprintf(s.m_szMsg, sizeof s.m_szMsg,
                    "ecc-tbl0 Check Dut: %x Row: %x  %X %X %X %X %X %X %X %X %X %X", dut, r, e[0], e[1], e[2], e[3],
                    e[4], e[5], e[6], e[7], e[8], e[9]);
      s.m_flashapi_p->EvtLogWrite(s.m_szMsg);
    }
  }
}
// The image's signature and version stay: nothing is written but the bit map
// and the parity.
const TemplateVariant::Writer kWriter = {.sig_pos = TemplateVariant::Writer::kNoSignature, .code = &RowParity};
const TemplateVariant kVariant = {.class_name = "BBMgr_MPF_DaVinci_BBT", .file = kSchemeFile, .writer = &kWriter};
}  // namespace

BBMgr_MPF_DaVinci_BBT::~BBMgr_MPF_DaVinci_BBT() { ose::dbgprintf("BBMgr_MPF_DaVinci_BBT: dtor\n"); }
BadBlockMgr* BBMgr_MPF_DaVinci_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_MPF_DaVinci_BBT>(p); }
const TemplateVariant& BBMgr_MPF_DaVinci_BBT::Var() const { return kVariant; }

void BBMgr_MPF_DaVinci_BBT::PrintMapping() {
  if (m_dwDebugLevel != 0) PartitionTemplate::PrintMapping();
}
