// Skipping from block 0 up, except the image's last four blocks, which go to
// the highest good blocks top-down; page 0 of each of those is a parameter
// page patched per socket (block pointers past the bad blocks, the bad-block
// count, the codes of its 512-byte units). Marks are judged at spare bytes 0 and 53.
#pragma once
#include "bbm/HostMem.h"
#include "bbm/SkipScheme.h"

class BBMgr_Skip_QDS : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_QDS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  u32 NumBlocksReadGet() override { return TopStart(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_mark_list != nullptr; }
  u16* GetSpecialBBmark() override { return m_mark_list; }
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  int BlockNumTranslate(u32 blk, u32* phys, u32 start) override;

  // The parameter page of DUT `dut` patched in place (first 2112 bytes).
  void PatchParameterPage(int dut, u8* page) const;

  static constexpr u32 kMarkEntries = 56;

 protected:
  const char* File() const override;

 private:
  // First logical block of the top area.
  u32 TopStart() {
    const u32 n = NumBlocksProgGet();
    return n > 4 ? n - 4 : 0;
  }

  HostMem<u8> m_page_buf[4];
  HostMem<u16> m_mark_list;
  const char* m_refusal = nullptr;
};
