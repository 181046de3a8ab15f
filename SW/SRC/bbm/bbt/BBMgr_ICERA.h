// ICERA boot-area layout: header blocks 0 .. H - 1 carry per socket a header
// page (boot-code copy locations, checksum) and a bitmap page of the socket's
// bad blocks, both coded per 528-byte fragment; the boot-code area and up to
// five file-system partitions skip bad blocks upward. The bitmap pages are
// read back at power-up. The 4-bit code form is the same scheme with its
// options set (BBMgr_ICERA_4bitECC).
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"

class BBMgr_ICERA : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_ICERA() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return PlainSkipBlocks(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0 ? 1 : 0; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int i, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int i, u16** words) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_dwNumHeaderCpy); }
  bool BB_GetBadBlockInfo(unsigned char* info) override;

  // Index of the first used file-system partition holding blk; -1 for none.
  int FindFSPartition(int blk) const;

  static constexpr u32 kFSParts = 5;

  u32 m_dwRBAStart = 0;
  u32 m_dwRBABlocks = 0;
  u32 m_dwUBAStart = 0;
  u32 m_dwUBABlocks = 0;
  int m_nBBTFoundIndex = -1;
  HostMem<u8> m_BadBlockInfo_p;
  u32 m_dwNumHeaderCpy = 4;
  u32 m_dwMaxBBallowedWithinHeaderArea = 0;
  u32 m_dwBootCodeBlocks = 1;
  u32 m_dwBootCodeCopies = 4;
  u32 m_dwImageFSStartBlock = 16;
  u32 m_dwFSPartStart[kFSParts] = {};
  u32 m_dwFSPartBlocks[kFSParts] = {};
  u32 m_dwFSPartMaxBB[kFSParts] = {};
  u32 m_dwBootAreaSpare = 0;
  HostMem<u8> m_pHeaderPage[4];
  HostMem<u8> m_pBitmapPage[4];
  HostMem<u8> m_pCodedPage[4];

 protected:
  // What the 4-bit code form changes.
  struct Options {
    const char* name;      // class name in the debug lines
    bool last_copy_block;  // header bytes 56 .. 59: last block of the fourth copy
    bool four_bit_code;    // BCH-4 fragments instead of the 16-bit code
  };
  const Options* m_opt = &kPlain;
  static const Options kPlain;

 private:
  bool FSPartUsed(u32 i) const;
  // The code bytes of a page in byte order.
  void CodePage(u8* page) const;
  void BuildHeaderPage(int s, u32 h, const u8* image);
  void BuildBitmapPage(int s);
  // Raises 553 for a missing page buffer; false when one is missing.
  bool PageBuffersReady() const;
  // The layout was set up at Initialize.
  bool m_layout_ok = false;
  // What Initialize could not set up (the first error's text; null: nothing):
  // every socket fails with it at power-up.
  const char* m_refusal = nullptr;
  void Refuse(int line, const char* text);
  pseudo_window::LastServed m_served;
};
