// The partition model with a boot loader's first page rebuilt per socket: a
// map of the physical blocks of logical blocks 1 .. 32 at page bytes 8 .. 39,
// and the SmartMedia code of the first 2048 main bytes in the spare area.
#pragma once
#include "bbm/MPFModel.h"

// Three code bytes of one 256-byte chunk: 16 line parities (code0 LP15..LP8,
// code1 LP7..LP0) and 6 column parities (code2 bits 7..2), all inverted.
void SmartMediaEcc21(const unsigned char* data, unsigned char* code0, unsigned char* code1,
                     unsigned char* code2);

class BBMgr_Skip_ECC_BL : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Skip_ECC_BL() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // The list is built but not handed to the scan.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }

  static constexpr u32 kBootMapBytes = 34;
  static constexpr u32 kMapInPage = 32;   // boot-map bytes written into the page
  static constexpr u32 kMapAt = 8;        // their page position
  static constexpr u32 kCodedChunks = 8;  // 256-byte chunks with a code
  static constexpr u32 kPageSlack = 100;  // page buffer bytes past the raw page

  static const Variant kVariant;

  HostMem<u8> m_pBootMapBuf[4];
  HostMem<u8> m_pPageBuf[4];

 protected:
  const Variant& Var() const override { return kVariant; }

 private:
  void BuildPage(int dut, const u8* image_page);
};
