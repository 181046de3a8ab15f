// Monahans reserved-block scheme whose table page carries the boot-ROM BCH
// code over its first 2080 bytes (on a 16-bit bus over the byte-swapped page).
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_Monahans_with_BCH_ECC : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_Monahans_with_BCH_ECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const char* File() const override;
  bool CodeFits() override;
  void SpareCode(unsigned char* page) override;
};
