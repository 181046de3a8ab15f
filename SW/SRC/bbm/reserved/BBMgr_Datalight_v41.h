// FlashFX Pro 4.1: the 3.0 map pages with a block-status byte and two copies
// of each sector's three-byte software code in their spare area (none when
// the device's hardware code protects the page).
#pragma once
#include "bbm/reserved/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
 public:
  using BBMgrDatalight_v3::BBMgrDatalight_v3;
  ~BBMgrDatalight_v41() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  u16 m_ECC1Offset = 12;
  u16 m_ECC2Offset = 8;
  u16 m_BlkStatusPos = 7;
  bool m_bHwECC = false;
  bool m_bHeaderECC = true;

 private:
  // Status byte and codes into one map page, the same bytes on every call.
  void CompletePage(unsigned char* page);
};
