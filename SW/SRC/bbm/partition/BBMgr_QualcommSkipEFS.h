// The code-partition and file-system layout that accepts a bad file-system
// start block and maps the image blocks between code and region by continuing
// the code walk; a gap block whose walk reaches the region loses its erase
// selection.
#pragma once
#include "bbm/partition/EfsLayout.h"

class BBMgr_QualcommSkipEFS : public EfsLayout {
 public:
  using EfsLayout::EfsLayout;
  ~BBMgr_QualcommSkipEFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BadBlocksReadNotify() override;

 protected:
  const char* File() const override;
  void MapGap(int dut, u32 from, u32 to, u64& c, u32& m) override;
};
