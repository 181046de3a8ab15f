#include "OracleSchemes.h"
#include "bbm/BBMgr_Skip.h"

namespace conformance {
namespace {

// Takes host memory at power-up and never gives it back.
class LeakingScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<LeakingScheme>(p); }
  int BadBlocksReadNotify() override {
    m_flashapi_p->MemAlloc(64);
    return BBMgr_Skip::BadBlocksReadNotify();
  }
};
BBM_REGISTER_SCHEME("Oracle leaking scheme", kLeakingId, "..\\OracleScheme", &LeakingScheme::Construct)

}  // namespace
}  // namespace conformance
