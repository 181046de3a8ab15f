// Identifier 0x12B builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip Bad Blocks with ECC", 0x12B, "..\\BBMgr_SkipWithECC", &BBMgr_Skip::Construct)
