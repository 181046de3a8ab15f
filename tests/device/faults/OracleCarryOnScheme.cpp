/*
 * Registers a skip scheme that asks the host for a small buffer at the bad-block notification and,
 * while it has none, hands out one page without data under the base class's return code.
 */
#include "OracleSchemes.h"
#include "bbm/BBMgr_Skip.h"

namespace conformance {
namespace {

// Without its buffer it leaves page 5 of block 0 out, and says nothing.
class CarryOnScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~CarryOnScheme() override {
    if (buf_) m_flashapi_p->MemFree(buf_);
  }
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<CarryOnScheme>(p); }
  int BadBlocksReadNotify() override {
    // A failed allocation leaves buf_ null and is not reported; the next notification tries again.
    if (!buf_) buf_ = m_flashapi_p->MemAlloc(64);
    return BBMgr_Skip::BadBlocksReadNotify();
  }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override {
    const int r = BBMgr_Skip::PageDataGet(blk, page, mode, data, info);
    // Comes after the base call, so pointers stored there are overwritten while r stays unchanged.
    if (!buf_ && blk == 0 && page == 5)
      for (int i = 0; i < 4; ++i) data[i] = nullptr;
    return r;
  }

 private:
  void* buf_ = nullptr;
};
BBM_REGISTER_SCHEME("Oracle carry-on scheme", kCarryOnId, "..\\OracleScheme", &CarryOnScheme::Construct)

}  // namespace
}  // namespace conformance
