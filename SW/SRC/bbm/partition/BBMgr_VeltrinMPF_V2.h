// The 64-entry-list partition model where, from the fifth partition on, a
// partition may end inside its last data block: the pages of that block past
// the partition's valid-page count are left unprogrammed.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_VeltrinMPF_V2 : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_VeltrinMPF_V2() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  static const Variant kVariant;
  static constexpr u32 kMaxParts = 16;
  // First partition index that may carry a valid-page count.
  static constexpr u32 kFirstCounted = 4;

  u32 m_dwValidPageCnt[kMaxParts] = {};
  // Used partitions before the first unused one (0 to 16).
  u32 m_dwUsedPartitions = 0;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterPartitionsRead() override;
};
