#include "bbm/controller/BBMgr_GMPF_MPC8313_ECC_BBT.h"

#include <cstdio>

#include "bbm/Hamming.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Generic MPF NFC BBT ECC", 0x123, "..\\BBMgr_GMPF_MPC8313_ECC_BBT",
                    &BBMgr_GMPF_MPC8313_ECC_BBT::Construct)

namespace {
// The layout is that of a 512 + 16-byte page: only chunk 0 has a code place
// (518..520); later chunks' codes would fall on the signature, so none is stored.
void Mpc8313Code(PartitionTemplate& s, u8* page) {
  if (s.m_page_sz_bytes < 521) return;
  u8* code = page + 518;
  ecc::Compute512_MPC8313(page, code, 0);
  if (s.m_dwDebugLevel != 0) {
    std::snprintf(s.m_szMsg, sizeof s.m_szMsg, "ecc-tbl0Check %X %X %X %X   %X %X %X", page[0], page[1], page[2],
                  page[3], code[0], code[1], code[2]);
    s.m_flashapi_p->EvtLogWrite(s.m_szMsg);
  }
}
const TemplateVariant::Writer kWriter = {.sig_pos = 523, .code = &Mpc8313Code};
const TemplateVariant kVariant = {.class_name = "BBMgr_GMPF_MPC8313_ECC_BBT", .file = kSchemeFile, .writer = &kWriter};
}  // namespace

BBMgr_GMPF_MPC8313_ECC_BBT::~BBMgr_GMPF_MPC8313_ECC_BBT() { ose::dbgprintf("BBMgr_GMPF_MPC8313_ECC_BBT: dtor\n"); }
BadBlockMgr* BBMgr_GMPF_MPC8313_ECC_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_GMPF_MPC8313_ECC_BBT>(p); }
const TemplateVariant& BBMgr_GMPF_MPC8313_ECC_BBT::Var() const { return kVariant; }
