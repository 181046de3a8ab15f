/*
 * Registers BBMgr_GenericMPF's behaviour under identifier 0x72 with a factory for this class.
 */
#include "bbm/partition/BBMgr_XLoader_Skip.h"

BBM_REGISTER_SCHEME("X-Loader Skip", 0x72, "..\\BBMgr_X-Loader_Skip", &BBMgr_XLoader_Skip::Construct)

BadBlockMgr* BBMgr_XLoader_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_XLoader_Skip>(params);
}
