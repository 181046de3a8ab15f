#include "bbm/reserved/BBMgr_Monahans_AtmelECC.h"

#include "ose.h"
#include "bbm/reserved/ECC_Monahans_2_3BByte.h"

BBM_REGISTER_SCHEME("Monahans with AtmelECC", 0xC9, "..\\BBMgr_Monahans_AtmelECC", &BBMgr_Monahans_AtmelECC::Construct)

BBMgr_Monahans_AtmelECC::~BBMgr_Monahans_AtmelECC() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Monahans_AtmelECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Monahans_AtmelECC>(p); }
const char* BBMgr_Monahans_AtmelECC::File() const { return kSchemeFile; }

namespace {
void Plain(const unsigned char* d, u32, unsigned char* p) { ECC_Monahans_2_3BByte(d, p); }
void Exchanged(const unsigned char* d, u32, unsigned char* p) {
  unsigned char c[6];
  ECC_Monahans_2_3BByte(d, c);
  nr_code::ExchangePairs(c, p);
}
}  // namespace

void BBMgr_Monahans_AtmelECC::Initialize() { InitializeArea(false); }

void BBMgr_Monahans_AtmelECC::ReadCodeSettings() {
  u32 v = 0;
  m_bECCByteSwap = m_flashapi_p->SFValueGet("ECC Byte Swap Enable", &v) && v != 0;
}

chunk_layout::ChunkLayout BBMgr_Monahans_AtmelECC::CodeLayout() const {
  return {.chunk_bytes = 512,
          .parity_offset = 40,
          .parity_stride = 6,
          .parity_bytes = 6,
          .encode = m_dev_word_size == 2 && !m_bECCByteSwap ? &Exchanged : &Plain};
}
