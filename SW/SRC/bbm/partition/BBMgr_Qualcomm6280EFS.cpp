#include "bbm/partition/BBMgr_Qualcomm6280EFS.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm MSM6280 EFS style", 0x38, "..\\BBMgr_Qualcomm6280EFS",
                    &BBMgr_Qualcomm6280EFS::Construct)

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS() { ose::dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n"); }

BadBlockMgr* BBMgr_Qualcomm6280EFS::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Qualcomm6280EFS>(params);
}

const char* BBMgr_Qualcomm6280EFS::File() const { return kSchemeFile; }

int BBMgr_Qualcomm6280EFS::BadBlocksReadNotify() {
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  if (Refused()) return RefuseLayout();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const u32 listed = ListedCount(d);
    if (listed <= m_dwEfsPadding) continue;
    char msg[96];
    std::snprintf(msg, sizeof msg, "Reserved block array too small, need:%d blocks on DUT%d \n",
                  static_cast<int>(listed), static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))));
    r |= FailSocket(d, msg);
  }
  if (r == 0) MapBlocks();
  return r;
}
