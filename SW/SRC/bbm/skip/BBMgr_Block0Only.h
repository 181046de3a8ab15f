// Only block 0 is programmed (on the first good block of each socket); no
// blocks are held back for bad blocks.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Block0OnlyType() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  void Initialize() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  u32 NumBlocksProgGet() override { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

 protected:
  // The skip walk's error 40 carries this scheme's file text.
  const char* File() const override;
};
