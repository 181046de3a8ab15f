#include "bbm/reserved/BBMgr_RBA_KVB22.h"

#include "ose.h"

BBM_REGISTER_SCHEME("RBAKVB22", 0x118, "..\\BBMgr_RBA_KVB22", &BBMgrRBAKVB22::Construct)

namespace {
// The table-copy walk is the inherited one and keeps its file text.
const RbaRules kRules = {.file = kSchemeFile, .copy_file = "..\\BBMgr_RBA_KVB25", .range_lines = {261, 264, 267, 270}};
}  // namespace

BBMgrRBAKVB22::~BBMgrRBAKVB22() { ose::dbgprintf("BBMgrRBAKVB22: dtor\n"); }
BadBlockMgr* BBMgrRBAKVB22::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgrRBAKVB22>(p); }
const RbaRules& BBMgrRBAKVB22::Rules() const { return kRules; }

void BBMgrRBAKVB22::Initialize() {
  SetPositions(2);
  InitializeArea();
}
