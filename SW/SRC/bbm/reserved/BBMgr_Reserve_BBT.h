// Monahans reserved-block scheme in which a bad block 4015 fails its socket.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Reserve_BBT : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Reserve_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

  static void ECC_Monahans_6BYTE_2(const unsigned char* data, unsigned char* code, unsigned char type);

 protected:
  const char* File() const override;
  chunk_layout::ChunkLayout CodeLayout() const override;
  int SocketRule() override;
};
