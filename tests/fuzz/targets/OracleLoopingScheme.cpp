// Test-only schemes the fuzz property must catch: each breaks a rule when the
// image's first byte asks it to.
#include "OracleSchemes.h"

#include "bbm/BBMgr_Skip.h"

namespace fuzzkit {
namespace {

u8 FirstImageByte(FlashProgAPI* api) {
  u8 b = 0;
  void* p = &b;
  return api->ImageBufGet(0, &p, 1) == 1 ? b : 0;
}

class LoopingScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<LoopingScheme>(p); }
  int BadBlocksReadNotify() override {
    // A count taken from the header as it stands, never checked.
    if (FirstImageByte(m_flashapi_p) == kLoopByte)
      for (u32 k = 0; k < 2000000; ++k) m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, 0, true);
    return BBMgr_Skip::BadBlocksReadNotify();
  }
};
BBM_REGISTER_SCHEME("Fuzz oracle looping scheme", kLoopingId, "..\\FuzzOracle", &LoopingScheme::Construct)

}  // namespace
}  // namespace fuzzkit
