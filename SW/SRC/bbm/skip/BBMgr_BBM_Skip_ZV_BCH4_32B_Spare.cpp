// Identifier 0x149 builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip ZV BCH4 32B Spare", 0x149, "..\\BBMgr_BBM_Skip_ZV_BCH4_32B_Spare", &BBMgr_Skip::Construct)
