#include "bbm/reserved/BBMgr_Reserve_BBT.h"

#include "ose.h"
#include <cstdio>

#include "bbm/reserved/ECC_Monahans_6BYTE.h"

BBM_REGISTER_SCHEME("BBM_Reserve_BBT", 0x11E, "..\\BBMgr_Reserve_BBT", &BBMgr_Reserve_BBT::Construct)

BBMgr_Reserve_BBT::~BBMgr_Reserve_BBT() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Reserve_BBT::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Reserve_BBT>(p); }
const char* BBMgr_Reserve_BBT::File() const { return kSchemeFile; }

namespace {
constexpr u32 kForbiddenBad = 4015;
}

void BBMgr_Reserve_BBT::Initialize() { InitializeArea(false); }

void BBMgr_Reserve_BBT::ECC_Monahans_6BYTE_2(const unsigned char* data, unsigned char* code, unsigned char type) {
  ECC_Monahans_6BYTE(data, code, type);
}

chunk_layout::ChunkLayout BBMgr_Reserve_BBT::CodeLayout() const {
  return nr_code::SixByteLayout<&ECC_Monahans_6BYTE_2>(m_dev_word_size);
}

// The socket fails, yet its table is still built.
int BBMgr_Reserve_BBT::SocketRule() {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!IsListedBad(s, kForbiddenBad)) continue;
    char msg[48];
    std::snprintf(msg, sizeof msg, "Block 4015 is bad on Skt%d \n",
                  static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
    result |= FailSocket(s, msg);
  }
  return result;
}
