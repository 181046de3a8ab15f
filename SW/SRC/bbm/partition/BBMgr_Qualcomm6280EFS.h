// The code-partition and file-system layout with its own check: all of a
// socket's listed bad blocks, wherever they lie, must fit the padding.
#pragma once
#include "bbm/partition/BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
 public:
  using BBMgr_QualcommEFS::BBMgr_QualcommEFS;
  ~BBMgr_Qualcomm6280EFS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BadBlocksReadNotify() override;

 protected:
  const char* File() const override;
};
