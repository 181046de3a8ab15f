// Plain skipping that, while the host programs, leaves out every page whose
// raw data is all 0xFF, so blank image pages stay erased.
#pragma once
#include "bbm/BlankPageSkip.h"
#include "bbm/SkipScheme.h"

class BBMgr_Skip_MLC3 : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_MLC3() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // One raw page of 0xFF (m_page_sz_bytes); null when the module heap had no room.
  unsigned char* m_blank_page = blank_page::NewBlank(m_page_sz_bytes);

 protected:
  const char* File() const override;
};
