#include "bbm/partition/BBMgr_QualcommMPF_21_MaxBB.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("QMP v2.1 with Max Bad Blocks", 0x13C, "..\\BBMgr_QualcommMPF_21_MaxBB",
                    &BBMgr_QualcommMPF_21_MaxBB::Construct)

const PartitionModelV21::Variant BBMgr_QualcommMPF_21_MaxBB::kVariant = {
    .file = kSchemeFile, .shortage_fmt = "Not enough blocks in partition %d on Skt%d \n", .active_sockets_only = true};

BBMgr_QualcommMPF_21_MaxBB::~BBMgr_QualcommMPF_21_MaxBB() { ose::dbgprintf("BBMgr_QualcommMPF_21_MaxBB: dtor\n"); }

BadBlockMgr* BBMgr_QualcommMPF_21_MaxBB::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF_21_MaxBB>(params);
}

void BBMgr_QualcommMPF_21_MaxBB::ReadPartitionMore(u32 n) {
  char name[64];
  std::snprintf(name, sizeof name, "QMP Partition %d Attribute", static_cast<int>(n));
  // A missing attribute sets no limit beyond the partition's reserve.
  u32 attr = 0xFFFFFFFFu;
  SFValueGetPrivate(name, &attr, __LINE__, kSchemeFile);
  PartitionAttributes()[n] = attr;
}

bool BBMgr_QualcommMPF_21_MaxBB::OverLimit(int, u32 n, u32 bad) const { return PartitionAttributes()[n] < bad; }
