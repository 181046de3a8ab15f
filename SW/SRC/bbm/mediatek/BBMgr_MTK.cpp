#include "bbm/mediatek/BBMgr_MTK.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("MTK File Trans format", 0x63, "..\\BBMgr_MTK", &BBMgr_MTK::Construct)

BBMgr_MTK::~BBMgr_MTK() { ose::dbgprintf("BBMgr_MTK: dtor\n"); }

BadBlockMgr* BBMgr_MTK::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK>(params); }

const char* BBMgr_MTK::File() const { return kSchemeFile; }

void BBMgr_MTK::ReadPartitionFlags(u32 i, const char* prefix) {
  char name[48];
  std::snprintf(name, sizeof name, "%sMFlag", prefix);
  SFValueGetPrivate(name, &m_dwPartitionMFlag[i], __LINE__, kSchemeFile);
}
