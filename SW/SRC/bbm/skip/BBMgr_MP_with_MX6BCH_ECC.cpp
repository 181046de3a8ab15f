// Identifier 0x128 builds the Qualcomm multiple-partition scheme under its own name.
#include "bbm/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME("MP with MX6 BCH ECC", 0x128, "..\\BBMgr_MP_with_MX6BCH_ECC", &BBMgr_QualcommMPF::Construct)
