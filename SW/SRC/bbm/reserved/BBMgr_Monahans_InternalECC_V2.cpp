#include "bbm/reserved/BBMgr_Monahans_InternalECC_V2.h"

#include "ose.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"

BBM_REGISTER_SCHEME("Monahans with InternalECC V2", 0xE9, "..\\BBMgr_Monahans_InternalECC_V2", &BBMgr_Monahans_InternalECC_V2::Construct)

BBMgr_Monahans_InternalECC_V2::~BBMgr_Monahans_InternalECC_V2() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Monahans_InternalECC_V2::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Monahans_InternalECC_V2>(p); }
const char* BBMgr_Monahans_InternalECC_V2::File() const { return kSchemeFile; }

void BBMgr_Monahans_InternalECC_V2::Initialize() {
  m_OMAPECCBlkCnt = 1;
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("OMAP ECC Block Cnt", &v)) m_OMAPECCBlkCnt = static_cast<int>(v);
  InitializeArea(false);
}

int BBMgr_Monahans_InternalECC_V2::QueryExpOnChipECCState(int blk) { return m_OMAPECCBlkCnt > blk ? 0 : 0xF; }

void BBMgr_Monahans_InternalECC_V2::ECC_Monahans_6BYTE_2(const unsigned char* data, unsigned char* code,
                                                         unsigned char type) {
  ECC_Monahans_6BYTE(data, code, type);
}

chunk_layout::ChunkLayout BBMgr_Monahans_InternalECC_V2::CodeLayout() const {
  if (m_OMAPECCBlkCnt <= 0) return nr_code::kOnChipFields;
  return nr_code::SixByteLayout<&ECC_Monahans_6BYTE_2>(m_dev_word_size);
}
