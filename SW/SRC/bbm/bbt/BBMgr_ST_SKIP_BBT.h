// Plain skipping with a main and a mirror two-bit table in the layout of the
// STMicroelectronics U-Boot driver: page 0 of each of the two highest good
// blocks holds the table coded with the 18-bit BCH code in 1024-byte units,
// the last page a header page signed "Bbt0" (main) or "1tbB" (mirror). The main
// table block is pre-programmed; a programmed device's main table is read back.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/controller/TwoBitTable.h"

class BBMgr_ST_SKIP_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_ST_SKIP_BBT() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  using BBMgr_Skip::BlockNumTranslate;
  int BlockNumTranslate(u32 blk, u32* phys, u32 start) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  u32 GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableGetNumPages() override { return static_cast<int>(kQueries); }
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** pages) override;
  bool BB_GetBadBlockInfo(unsigned char* info) override;

  void MapBlocks();
  // The page's 1024-byte units (m_page_size / 1024 of them) each followed by
  // its 32 code bytes; the rest of the raw page 0xFF.
  void CalculateECC(u8* page) const;
  // A header page (`bytes` long, 0xFF where the layout gives nothing).
  static void BuildHeader(u8* page, u32 bytes, bool main);

  static constexpr u32 kQueries = 8;  // page 0 and the last page of the top four blocks
  static constexpr u32 kTopBlocks = 4;
  static constexpr u32 kUnitOut = 1056;
  static const u8 kHeaderText[];  // "    STMicroelectronics U-Boot (stm24_0120)"
  static const u8 kMainUnit0Code[32];
  static const u8 kMirrorUnit0Code[32];
  static const u8 kUnit1Code[32];  // the second unit: 1024 bytes of 0xFF

  // ---- data ------------------------------------------------------------------
  HostMem<u8> m_pReadPageBuf[4];
  two_bit_table::Reader m_reader;  // m_pBadBlkFlags: bit s = bad in socket s's table
  u8 m_FoundTableInDevice[4] = {0, 0, 0, 0};
  u8* m_bBBT_mirror_sig = nullptr;  // module heap
  u8* m_bBBT_main_sig = nullptr;
  u8* m_pBBTPageBuf[4] = {nullptr, nullptr, nullptr, nullptr};
  u32 m_location_mirror[4] = {0, 0, 0, 0};
  u32 m_location_main[4] = {0, 0, 0, 0};
  u32 m_dwMirrorBBTBlock = 0;
  u32 m_dwMainBBTBlock = 0;
  char m_szMsg[100] = {};

 protected:
  const char* File() const override;

 private:
  // Blocks the placement check leaves out: those past the program count, but
  // for the pre-programmed main table.
  static bool Withheld(const BadBlockMgr& s, u32 blk, int dut);
  u32 m_page_alloc = 0;  // bytes of each module-heap page
};
