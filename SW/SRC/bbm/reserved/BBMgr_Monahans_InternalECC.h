// Monahans reserved-block scheme for the device's on-chip code: every block
// is programmed with it, and the table page leaves its code fields at 0xFF.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Monahans_InternalECC : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Monahans_InternalECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

  int QueryExpOnChipECCState(int blk) override;

 protected:
  const char* File() const override;
  chunk_layout::ChunkLayout CodeLayout() const override;
};
