// Identifier 0xA7 builds the Qualcomm multiple-partition scheme under its own name.
#include "bbm/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition V2.1", 0xA7, "..\\BBMgr_VeltrinMPF_V21", &BBMgr_QualcommMPF::Construct)
