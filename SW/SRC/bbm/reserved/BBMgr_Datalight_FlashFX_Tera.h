// FlashFX Tera: the 3.3 header on logical block I - 1, on the highest good
// block, with the BCM5892-style markers and sector codes in its spare area.
#pragma once
#include "bbm/reserved/FlashFXHeaderModel.h"

class BBMgr_Datalight_FlashFX_Tera : public FlashFXHeaderModel {
 public:
  using FlashFXHeaderModel::FlashFXHeaderModel;
  ~BBMgr_Datalight_FlashFX_Tera() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  u32 m_ECCStoreFrom_Byte = 0;

 private:
  // False when no offset fits the spare area: no sector codes are written.
  bool m_codes_fit = false;
  void CompletePage(unsigned char* page);
};
