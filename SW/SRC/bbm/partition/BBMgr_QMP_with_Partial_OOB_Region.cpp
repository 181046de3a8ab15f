// Identifier 0x125 builds the version 2.1 partition scheme under its own name.
#include "bbm/partition/BBMgr_QualcommMPF_21.h"

BBM_REGISTER_SCHEME("QMP with Partial OOB Region", 0x125, "..\\BBMgr_QMP_with_Partial_OOB_Region",
                    &BBMgr_QualcommMPF_21::Construct)
