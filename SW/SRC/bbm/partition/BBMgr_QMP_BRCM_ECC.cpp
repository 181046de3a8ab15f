#include "bbm/partition/BBMgr_QMP_BRCM_ECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("QMP with BRCM ECC", 0xE7, "..\\BBMgr_QMPBRCMECC", &BBMgr_QMP_BRCM_ECC::Construct)

void BBMgr_QMP_BRCM_ECC::AfterPlacement() {
  BBMgr_QualcommMPF::AfterPlacement();
  ose::dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { ose::dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

BadBlockMgr* BBMgr_QMP_BRCM_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QMP_BRCM_ECC>(params);
}

void BBMgr_QMP_BRCM_ECC::Initialize() {
  ose::dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
}
