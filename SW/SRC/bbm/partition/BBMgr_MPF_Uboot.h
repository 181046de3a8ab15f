// The generic sixteen-partition placement plus a two-bit bad-block table pair
// in page 0 of the last two blocks ("Bbt0" in the last, "1tbB" before it),
// each 512-byte sector with its Reed-Solomon code, in the interleaved layout of
// 528-byte units (sector, then its 16-byte spare slice). Bad blocks are found
// by a page check of the first page.
#pragma once
#include "bbm/BBMgr_GenericMPF.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
 public:
  using BBMgr_GenericMPF::BBMgr_GenericMPF;
  ~BBMgr_MPF_Uboot() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_GenericMPF::BlockNumTranslate;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int blk, int& page, u16* expect, u16* mask) override;
  u32 BB_MarkAnalyzePageResult(int index, int blk, u16* result) override;
  int BB_MarkGetNumPages(int) override { return 1; }
  bool BB_GetBadBlockInfo(unsigned char* bad_map) override;

  virtual void GetBlankPage(DATA_MODE_E& mode, unsigned char** data);
  virtual void GetBBTable(int kind, DATA_MODE_E& mode, unsigned char** data);
  virtual void GenerateBBTable(int kind, unsigned char* page, BadBlkTable* list, int count);
  virtual void InsertECCInPage(unsigned char* page);
  virtual void PopulateSubPageBuffer(int sector, unsigned char* page, unsigned char* buf519);
  virtual void CopyECCToPageBuffer(int sector, unsigned char* page, unsigned char* code16);
  virtual void RearrangePageBuffer(unsigned char* page);

  static constexpr u32 kTableBlocks = 2;
  static constexpr u32 kTableArea = 4;  // last blocks that must be good
  // Page bytes compared by the page check (each against 0xFF).
  static constexpr u32 kCheckBytes[3] = {512, 517, 2048};

  HostMem<u8> m_blank_page;
  HostMem<u8> m_table_page[4];
  HostMem<u16> m_mark_expect;
  HostMem<u16> m_mark_mask;
  HostMem<u8> m_scan_bad_map;

 private:
  // Entries of the page-check buffers: one per bus word of a raw page.
  u32 CheckEntries() const { return m_page_sz; }
  // Sectors of the main area and whether their units and slices fit the page.
  u32 Sectors() const { return m_mainarea_sz_bytes / 512; }
  bool InterleaveFits() const { return 16 * Sectors() <= m_spare_sz_bytes; }
  void FailTableArea(int dut, u32 blk);
};
