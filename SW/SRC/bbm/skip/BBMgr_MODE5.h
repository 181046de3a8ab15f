// Plain skipping behind a "NAND002GMODE5" table page in the first good block.
#pragma once
#include "bbm/skip/TablePageSkip.h"

class BBMgr_MODE5 : public TablePageSkip {
 public:
  using TablePageSkip::TablePageSkip;
  ~BBMgr_MODE5() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const Format& TableFormat() const override;
};
