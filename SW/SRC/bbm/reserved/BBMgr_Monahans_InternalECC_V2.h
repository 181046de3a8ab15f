// Monahans reserved-block scheme with on-chip code from block
// "OMAP ECC Block Cnt" on; below it the table page carries the six-byte
// Monahans code, else the 0xFF fields of the on-chip code.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Monahans_InternalECC_V2 : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Monahans_InternalECC_V2() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

  int QueryExpOnChipECCState(int blk) override;
  static void ECC_Monahans_6BYTE_2(const unsigned char* data, unsigned char* code, unsigned char type);

  int m_OMAPECCBlkCnt = 1;

 protected:
  const char* File() const override;
  chunk_layout::ChunkLayout CodeLayout() const override;
};
