// Monahans reserved-block scheme whose table page carries the Atmel-style
// Hamming code; on a 16-bit bus the code bytes are pair-exchanged unless
// "ECC Byte Swap Enable" is on.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Monahans_AtmelECC : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Monahans_AtmelECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

  unsigned char m_bECCByteSwap = 0;

 protected:
  const char* File() const override;
  void ReadCodeSettings() override;
  chunk_layout::ChunkLayout CodeLayout() const override;
};
