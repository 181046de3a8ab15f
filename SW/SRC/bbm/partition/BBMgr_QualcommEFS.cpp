#include "bbm/partition/BBMgr_QualcommEFS.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm MSM6100 EFS style", 0x9, "..\\BBMgr_QualcommEFS", &BBMgr_QualcommEFS::Construct)

BBMgr_QualcommEFS::~BBMgr_QualcommEFS() { ose::dbgprintf("BBMgr_QualcommEFS: dtor\n"); }

BadBlockMgr* BBMgr_QualcommEFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_QualcommEFS>(params); }

const char* BBMgr_QualcommEFS::File() const { return kSchemeFile; }

int BBMgr_QualcommEFS::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  if (Refused()) return RefuseLayout();
  return CheckPaddingAndMap(true);
}
