#include "bbm/reserved/BBMgr_Monahans_InternalECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Monahans with InternalECC", 0xE6, "..\\BBMgr_Monahans_InternalECC", &BBMgr_Monahans_InternalECC::Construct)

BBMgr_Monahans_InternalECC::~BBMgr_Monahans_InternalECC() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Monahans_InternalECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Monahans_InternalECC>(p); }
const char* BBMgr_Monahans_InternalECC::File() const { return kSchemeFile; }

void BBMgr_Monahans_InternalECC::Initialize() { InitializeArea(false); }
int BBMgr_Monahans_InternalECC::QueryExpOnChipECCState(int) { return 0xF; }
chunk_layout::ChunkLayout BBMgr_Monahans_InternalECC::CodeLayout() const { return nr_code::kOnChipFields; }
