/*
 * Behaves as the skip scheme, but when image byte 0 equals kLeakByte it first takes 16 bytes from
 * the host and drops the pointer.
 */
#include "OracleSchemes.h"

#include "bbm/BBMgr_Skip.h"

namespace fuzzkit {
namespace {

class LeakingScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<LeakingScheme>(p); }
  int BadBlocksReadNotify() override {
    u8 b = 0;
    void* p = &b;
    // A read that does not return 1 allocates nothing.
    if (m_flashapi_p->ImageBufGet(0, &p, 1) == 1 && b == kLeakByte) m_flashapi_p->MemAlloc(16);
    return BBMgr_Skip::BadBlocksReadNotify();
  }
};
BBM_REGISTER_SCHEME("Fuzz oracle leaking scheme", kLeakingId, "..\\FuzzOracle", &LeakingScheme::Construct)

}  // namespace
}  // namespace fuzzkit
