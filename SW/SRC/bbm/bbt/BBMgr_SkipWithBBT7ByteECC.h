// Skipping from block 0; logical blocks 0 and 1 are boot copies whose pages
// name the second copy and the two table copies, logical blocks 2 and 3 hold
// the socket's bad-block table in page 0. Changed 520-byte units get the 7-byte
// BCH code. A later scan reads the table back from the block the boot page names.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"

class BBMgr_SkipWithBBT7ByteECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_SkipWithBBT7ByteECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  // The whole device: image data that a socket's bad blocks push past the
  // device end fails that socket where it is programmed.
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate_Skip(blk, phys, 0); }
  using BBMgr_Skip::BlockNumTranslate;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_TableGetNumPages() override { return 5; }
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** pages) override;
  bool BB_GetBadBlockInfo(unsigned char* map) override;

  static constexpr u32 kBootMarkAt = 512;
  static constexpr u32 kCodeAt = 520;
  static constexpr u32 kSecondUnit = 528;
  static constexpr u32 kSecondUnitEnd = 1040;  // entries stay below this byte
  static constexpr u32 kSecondCodeAt = 1041;
  static constexpr u32 kReadBackEnd = 1024;

 protected:
  const char* File() const override;

 private:
  bool BootPages(u32 page, const u8* image, unsigned char* data[4]);
  bool TablePages(u32 blk, const u8* image, unsigned char* data[4]);
  void Evaluate();

  u8 m_byBBTFoundMask = 0;
  HostMem<u8> m_pPageBuf[4];
  HostMem<u8> m_pBadBlockMap;
  u16 m_wBBTBlock[4] = {2, 2, 2, 2};
  HostMem<u16> m_pReadPage[4];
  pseudo_window::LastServed m_served;
  const char* m_refusal = nullptr;
};
