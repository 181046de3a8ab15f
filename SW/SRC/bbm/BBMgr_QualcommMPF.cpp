/*
 * Registers a partition scheme under id 0x1A that leaves its work to MPFModel, steered by
 * kVariant, and has the model build its special-mark list only when PageSizeSupported agrees.
 */
#include "bbm/BBMgr_QualcommMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm Multiple Partition style", 0x1A, "..\\BBMgr_QualcommMPF", &BBMgr_QualcommMPF::Construct)

const MPFModel::Variant BBMgr_QualcommMPF::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() { ose::dbgprintf("BBMgr_QualcommMPF: dtor\n"); }

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF>(params);
}

void BBMgr_QualcommMPF::BuildSpecialBBmark() {
  if (PageSizeSupported()) MPFModel::BuildSpecialBBmark();
}
