// Identifier 0x10A builds the version 2.1 partition scheme under its own name.
#include "bbm/partition/BBMgr_QualcommMPF_21.h"

BBM_REGISTER_SCHEME("QMP v2.1 Enhance", 0x10A, "..\\BBMgr_QualcommMPF_21_Enhance", &BBMgr_QualcommMPF_21::Construct)
