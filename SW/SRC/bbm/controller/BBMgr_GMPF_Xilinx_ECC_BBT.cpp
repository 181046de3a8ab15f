/*
 * Adds a three-byte Hamming code for each 512-byte chunk to a table page in the Xilinx layout. The
 * template calls XilinxCodes through kWriter.code, and Var() supplies that writer to it.
 */
#include "bbm/controller/BBMgr_GMPF_Xilinx_ECC_BBT.h"

#include <cstdio>

#include "bbm/Hamming.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC BBT ECC", 0x121, "..\\BBMgr_GMPF_Xilinx_ECC_BBT",
                    &BBMgr_GMPF_Xilinx_ECC_BBT::Construct)

namespace {
// Every chunk coded over the page as it stands, the codes from byte 2100 on.
void XilinxCodes(PartitionTemplate& s, u8* page) {
  for (u32 j = 0; j < s.m_page_sz_bytes / 512; ++j) {
    u8* code = page + 2100 + 3 * j;
    // A 2112-byte page has four chunks, with codes at 2100, 2103, 2106 and 2109 that end exactly
    // at the page's last byte. A page too short for the next code ends the loop.
    if (2100 + 3 * j + 3 > s.m_page_sz_bytes) break;
    ecc::Compute512_Xil(page, code, 512 * j);
    if (s.m_dwDebugLevel != 0) {
      std::snprintf(s.m_szMsg, sizeof s.m_szMsg, "ecc-tbl0Check %X %X %X %X   %X %X %X", page[0], page[1], page[2],
                    page[3], code[0], code[1], code[2]);
      s.m_flashapi_p->EvtLogWrite(s.m_szMsg);
    }
  }
}
const TemplateVariant::Writer kWriter = {.sig_pos = 2056, .ff_after_version = 2, .code = &XilinxCodes};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_Xilinx_ECC_BBT", .file = kSchemeFile, .writer = &kWriter};
}  // namespace

BBMgr_GMPF_Xilinx_ECC_BBT::~BBMgr_GMPF_Xilinx_ECC_BBT() { ose::dbgprintf("BBMgr_GMPF_Xilinx_ECC_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_Xilinx_ECC_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_Xilinx_ECC_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_Xilinx_ECC_BBT::Var() const { return kVariant; }
