// Boot-ROM reserved-area scheme: the NR table page over the "RBA area",
// replacements counted down from its end or up from its start, always with
// the boot-ROM BCH code.
#pragma once
#include "bbm/reserved/ReservedAreaModel.h"

class BBMgr_BootRom : public ReservedAreaModel {
 public:
  using ReservedAreaModel::ReservedAreaModel;
  ~BBMgr_BootRom() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;

 protected:
  const char* File() const override;
  bool CodeFits() override;
  void SpareCode(unsigned char* page) override;
};
