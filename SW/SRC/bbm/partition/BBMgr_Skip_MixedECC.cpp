/*
 * Splits the device at one block number: PartitionSettingsRead keeps the second partition's Start,
 * and QueryExpOnChipECCState compares each block with it.
 */
#include "bbm/partition/BBMgr_Skip_MixedECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip with mixed ECC", 0x103, "..\\BBMgr_Skip_MixedECC", &BBMgr_Skip_MixedECC::Construct)

const MPFModel::Variant BBMgr_Skip_MixedECC::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

BBMgr_Skip_MixedECC::~BBMgr_Skip_MixedECC() { ose::dbgprintf("BBMgr_Skip_MixedECC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MixedECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_MixedECC>(params);
}

void BBMgr_Skip_MixedECC::PartitionSettingsRead(u32 n) {
  // n counts from zero, so 1 is the second partition; calls for other partitions leave the
  // boundary alone.
  if (n == 1) m_dwEccStartBlock = m_dwDevicePartitionStartBlock[1];
}

int BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int blk) {
  // On for all four DUTs from the second partition's Start on.
  return static_cast<u32>(blk) < m_dwEccStartBlock ? 0 : 0xF;
}
