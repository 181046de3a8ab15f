/*
 * Adds a registration, a variant and a factory to the partition model; the mark table is chosen
 * through kVariant, while block mapping and page data stay as MPFModel has them.
 */
#include "bbm/partition/BBMgr_Skip_With_3ByteSAMECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip With 3ByteSAMECC", 0x127, "..\\BBMgr_Skip_With_3ByteSAMECC", &BBMgr_Skip_With_3ByteSAMECC::Construct)

const MPFModel::Variant BBMgr_Skip_With_3ByteSAMECC::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

BBMgr_Skip_With_3ByteSAMECC::~BBMgr_Skip_With_3ByteSAMECC() { ose::dbgprintf("BBMgr_Skip_With_3ByteSAMECC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_With_3ByteSAMECC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_With_3ByteSAMECC>(params); }

