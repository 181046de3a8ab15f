// The partition model with a 64-entry special-mark list, leaving out blank
// image pages while the host programs.
#pragma once
#include "bbm/MPFModel.h"
#include "bbm/BlankPageSkip.h"

class BBMgr_SkipMPF_MLC : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_SkipMPF_MLC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  static const Variant kVariant;

  // One raw page of 0xFF, compared over the page's whole byte count (on a
  // 16-bit bus too); null when the module heap had no room.
  unsigned char* m_blank_page = blank_page::NewBlank(m_page_sz_bytes);

 protected:
  const Variant& Var() const override { return kVariant; }
};
