// Identifier 0x100 builds the Qualcomm multiple-partition scheme under its own name.
#include "bbm/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition V3 Zerna", 0x100, "..\\BBMgr_VeltrinMPF_V3", &BBMgr_QualcommMPF::Construct)
