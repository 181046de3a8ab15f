// FlashFX Pro 3.3 for the Broadcom BCM5892: the header pages also carry the
// platform's block markers, a software code per sector and a code over the
// leading spare bytes.
#pragma once
#include "bbm/reserved/BBMgr_Datalight_v33.h"

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
 public:
  using BBMgrDatalight_v33::BBMgrDatalight_v33;
  ~BBMgrDatalight_v33_BCM5892() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  u16 m_ECCOffset = 32;

 private:
  void CompletePage(unsigned char* page);
};
