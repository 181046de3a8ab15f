// Identifier 0xB5 builds a plain skip scheme under its own name.
#include "bbm/BBMgr_Skip.h"

BBM_REGISTER_SCHEME("Skip with Atmel BBM Largepage", 0xB5, "..\\BBMgr_Skip_Atmel_Largepage", &BBMgr_Skip::Construct)
