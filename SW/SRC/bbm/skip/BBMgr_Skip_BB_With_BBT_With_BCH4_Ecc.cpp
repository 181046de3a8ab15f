// Identifier 0x142 builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip BB With BBT With BCH4 Ecc", 0x142, "..\\BBMgr_Skip_BB_With_BBT_With_BCH4_Ecc", &BBMgr_Skip::Construct)
