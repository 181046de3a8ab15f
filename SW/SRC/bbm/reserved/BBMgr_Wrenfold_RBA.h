// Bad blocks are learnt from the table page the device already carries in
// block 0; each listed block is replaced, chained, by the reserved blocks
// counting down from "Wren: Next Block of Reserved Area", and the replacements
// go into the image's own information pages of block 0 with their code group.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgrWrenfoldRBA : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgrWrenfoldRBA() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int i, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int i, u16** pages) override;
  int BB_TableGetNumPages() override { return TablePage() ? 1 : 0; }
  bool BB_GetBadBlockInfo(unsigned char* map) override;
  int ErrorBitsAllowedPerPage(int blk) override { return InNoErrorArea(blk) ? 0 : -1; }
  int ErrorBitsAllowedPerSector(int blk) override { return InNoErrorArea(blk) ? 0 : ErrorBitsAllowedPerPage(blk); }
  int TotallyErrorBitsAllowedInBlock(int) override { return static_cast<int>(m_MaxErrBitsPerBlock); }

  // Follows the socket's chain of replacements; `start` is not used.
  int BlockNumTranslate(u32 blk, u32* phys, u32 start);

  u32 m_ReservedBlocks = m_blk_bad_max;
  u32 m_NextReservedBlock = m_dev_blocks;
  u32 m_DataSwapMode = 2;
  HostMem<u8> m_InfoPage[4];
  HostMem<u32> m_ReplaceBlk[4];
  u32 m_ManufID = 255;
  u32 m_DevID = 255;
  u32 m_InfoOffset = 0;
  int m_TableValid[4] = {-1, -1, -1, -1};
  HostMem<u8> m_BadBlockInfo_p;
  HostMem<u8> m_OutPage[4];
  u32 m_MaxErrBitsPerBlock = 0xFFFFFFFFu;
  u32 m_NoErrBitsStart = 0;
  u32 m_NoErrBitsNum = 0;

 private:
  // The page of block 0 holding the device's table (30 or 63); 0 for main
  // areas without a layout, which get no table scan and no information pages.
  u32 TablePage() const;
  bool InNoErrorArea(int blk) const;
  void Put32(u8* p, u32 v) const;
  // Replacements of one socket; 1 when its failure left no socket.
  int AssignReplacements(int s);
  // Entries that fit the information page and the table page.
  u32 EntriesFit() const;
  void BuildInfoPage(int s);
  void BuildOutPage(int s, u32 page, const u8* image);

  u32 m_assigned[4] = {0, 0, 0, 0};
  const char* m_refusal = nullptr;
  char m_refusal_text[96] = {};
};
