#include "bbm/partition/BBMgr_QualcommMPF_21.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm Multiple Partition v2.1", 0x73, "..\\BBMgr_QualcommMPF_21", &BBMgr_QualcommMPF_21::Construct)

const PartitionModelV21::Variant BBMgr_QualcommMPF_21::kVariant = {.file = kSchemeFile};

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21() { ose::dbgprintf("BBMgr_QualcommMPF_21: dtor\n"); }

BadBlockMgr* BBMgr_QualcommMPF_21::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF_21>(params);
}
