// Identifier 0x124 builds the Qualcomm multiple-partition scheme under its own name.
#include "bbm/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition v4", 0x124, "..\\BBMgr_VeltrinMPF_V4", &BBMgr_QualcommMPF::Construct)
