#include "bbm/bbt/BBMgr_ICERA_4bitECC.h"

BBM_REGISTER_SCHEME("BBM ICERA 4bit ECC", 0xF0, "..\\BBMgr_ICERA_4bitECC", &BBMgr_ICERA_4bitECC::Construct)

const BBMgr_ICERA::Options BBMgr_ICERA_4bitECC::kFourBit = {
    .name = "BBMgr_ICERA_4bitECC", .last_copy_block = true, .four_bit_code = true};

BadBlockMgr* BBMgr_ICERA_4bitECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_ICERA_4bitECC>(params);
}
