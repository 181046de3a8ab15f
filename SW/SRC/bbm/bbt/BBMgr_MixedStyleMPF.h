// Up to sixteen partitions, each with its own bad-block handling (style):
// 0 leaves bad blocks in place unprogrammed, 1 skips upward from Start, 2 keeps
// a map and skips downward from End, 3 keeps a map in place. Every block of a
// style-2 or style-3 partition gets in page 0 a map page (two bits per block,
// 528-byte sectors with a Reed-Solomon code), read back at power-up. During
// programming the last map block is written first (it trades places with
// logical block 0).
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/controller/ReedSolomonECC.h"
#include "bbm/PseudoWindow.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_MixedStyleMPF() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override;
  int BB_QueryStyle() override;
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** words) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_BBTablepages); }
  bool BB_GetBadBlockInfo(unsigned char* info) override;
  // Per socket: the block with as many good blocks from it up to `end` as
  // there are blocks from `block` up to `end`.
  virtual int Skip_Rev(u32 block, u32* out, u32 end);

  static constexpr u32 kParts = 16;
  static constexpr u32 kNoPartition = 16;
  static constexpr u32 kUnused = 0xFFFFFFFFu;

  // Partition of logical block `block`, kNoPartition when none.
  u32 FindPartition(int block) const;
  bool IsPartitionUsed(u32 p) const;
  // The logical block whose place `blk` takes (the program-time exchange).
  u32 Exchanged(u32 blk) const;

  u32 m_dwDataFileStart[kParts] = {};
  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  u32 m_dwPartitionStyle[kParts] = {};
  u32 m_dwPartitionMaxBB[kParts] = {};
  HostMem<u8> m_pBBTPageBuf[4];
  u32 m_BBTablepages = 0;
  u32 m_BBTablepagesPerBlock = 1;
  int m_nBBTFoundPage[4] = {-1, -1, -1, -1};
  HostMem<u8> m_BadBlockInfo_p;
  ReedSolomonECC m_rsECC;
  u32 m_dwBBMarkLocation = 0;
  u16 m_bbmarkmask = 0xFF00;
  u32 m_dwBBMapBlock = kUnused;
  HostMem<u8> m_pSwapPage;
  bool m_bNoPadding[kParts] = {};

 private:
  // The physical block of logical `b` in partition p before any skipping.
  u32 Placed(u32 b, u32 p) const { return b + m_dwDevicePartitionStartBlock[p] - m_dwDataFileStart[p]; }
  bool MapStyle(u32 p) const { return m_dwPartitionStyle[p] == 2 || m_dwPartitionStyle[p] == 3; }
  // First used partition of style 2 or 3, kNoPartition when none.
  u32 FirstMapPartition() const;
  // Builds socket s's map page for physical block e from the page `image`.
  bool BuildMapPage(int s, u32 e, u32 page, const u8* image);
  static bool Withheld(const BadBlockMgr& s, u32 blk, int dut);
  // Answer of BBMDisturbBlankCheck, fixed at this object's first call (-1: not yet).
  int m_disturb = -1;
  pseudo_window::LastServed m_served;
  // A setting or buffer Initialize could not do without (its first error's
  // text): every socket fails with it at power-up, before anything is programmed.
  const char* m_refusal = nullptr;
  void Refuse(int line, const char* text);
};
