/*
 * Registers a BBMgr_Skip variant whose BadBlocksReadNotify takes 16 bytes from the host and drops
 * the pointer when the image starts with kOracleLeakByte; in either case it finishes with the
 * base's answer.
 */
#include "OracleLeakingScheme.h"

#include "bbm/BBMgr_Skip.h"

namespace {

class OracleLeakingScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<OracleLeakingScheme>(p); }
  int BadBlocksReadNotify() override {
    u8 first = 0;
    void* p = &first;
    if (m_flashapi_p->ImageBufGet(0, &p, 1) == 1 && first == kOracleLeakByte) m_flashapi_p->MemAlloc(16);
    return BBMgr_Skip::BadBlocksReadNotify();
  }
};
BBM_REGISTER_SCHEME("Oracle leaking scheme", kOracleLeakingId, "..\\OracleScheme", &OracleLeakingScheme::Construct)

}  // namespace
