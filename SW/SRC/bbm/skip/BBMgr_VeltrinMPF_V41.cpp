// Identifier 0x126 builds the Qualcomm multiple-partition scheme under its own name.
#include "bbm/BBMgr_QualcommMPF.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition v4.1", 0x126, "..\\BBMgr_VeltrinMPF_V41", &BBMgr_QualcommMPF::Construct)
