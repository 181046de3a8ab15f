// Identifier 0x116 builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip With 3 ByteECC", 0x116, "..\\BBMgr_Skip_With_3ByteECC", &BBMgr_Skip::Construct)
