// Skip MTK8636: plain skipping, with bad blocks recognised by comparing pages 0
// and 1 of every block at two mark words and recording, per block, the sockets
// reported at either word. Made for 8-bit devices of 2048 + 64 bytes.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_Skip_MTK8636 : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_MTK8636() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkGetNumPages(int) override { return 2; }
  int BB_MarkQueryPage(int i, int blk, int& page, u16* first, u16* second) override;
  u32 BB_MarkAnalyzePageResult(int i, int blk, u16* result) override;
  bool BB_GetBadBlockInfo(unsigned char* map) override;

  HostMem<unsigned char> m_BadMap;

 protected:
  const char* File() const override;

 private:
  u32 MarkWord() const { return m_mainarea_sz_bytes / 2; }
  bool m_supported = false;
};
