// The 256-partition model for a target whose upper blocks hold flash-file-system
// (MTD) partitions: from "MTD1 Start block" on a partition never fails a socket
// and never spills into the next one; its blocks that no longer fit are left
// unprogrammed on that socket.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Carvend_UBI : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Carvend_UBI() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  static const Variant kVariant;

  u32 m_MTD1_StartBLK = 0;  // the only one used; the other three are kept
  u32 m_MTD2_StartBLK = 0;
  u32 m_MTD3_StartBLK = 0;
  u32 m_MTD4_StartBLK = 0;

 protected:
  const Variant& Var() const override { return kVariant; }
  void BuildSpecialBBmark() override;
  void GapNoted(u32 n) override;
  Walk PartitionWalk(u32 n) const override;
  void NoteUnplaced(u32 logical, u64 ph) override;
};
