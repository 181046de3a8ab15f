// The Qualcomm partition scheme recognising bad blocks by a mark in the main
// area of given pages of each block (page-check scan) instead of the spare mark.
#pragma once
#include "bbm/BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
 public:
  using BBMgr_QualcommMPF::BBMgr_QualcommMPF;
  ~BBMgr_QMP_spBBM() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  void Initialize() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int blk, int& page, u16* expect, u16* mask) override;
  u32 BB_MarkAnalyzePageResult(int index, int blk, u16* result) override;
  int BB_MarkGetNumPages(int) override { return m_wBBMPages; }
  bool BB_GetBadBlockInfo(unsigned char* bad_map) override;

  // Per block the DUT bits found bad by the page check (m_dev_blocks bytes).
  unsigned char* m_BBTable = nullptr;
  u16 m_wBBMPage = 0;                                        // first page of a block examined
  u16 m_wBBMPages = 2;                                       // pages examined per block
  u16 m_wBBMLocation = 0;                                    // first main-area bus word of the mark
  u16 m_wBBMBytes = static_cast<u16>(m_dev_word_size);       // mark length in bytes

 private:
  void ReadMarkSettings();
  // OR of the result words the mark covers; false on a bus neither 8 nor 16 bits wide.
  bool MarkBits(const u16* result, u32* bits);
};
