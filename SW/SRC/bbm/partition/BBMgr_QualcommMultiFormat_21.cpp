#include "bbm/partition/BBMgr_QualcommMultiFormat_21.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm Multi PartFormat 2.1", 0x132, "..\\BBMgr_QualcommMultiFormat_21",
                    &BBMgr_QualcommMultiFormat_21::Construct)

const PartitionModelV21::Variant BBMgr_QualcommMultiFormat_21::kVariant = {.file = kSchemeFile, .multi_format = true};

BBMgr_QualcommMultiFormat_21::~BBMgr_QualcommMultiFormat_21() {
  ose::dbgprintf("BBMgr_QualcommMultiFormat_21: dtor\n");
}

BadBlockMgr* BBMgr_QualcommMultiFormat_21::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMultiFormat_21>(params);
}
