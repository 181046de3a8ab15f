// Identifier 0x13B builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip BB With Hamming Ecc", 0x13B, "..\\BBMgr_Skip_BB_With_Hamming_Ecc", &BBMgr_Skip::Construct)
