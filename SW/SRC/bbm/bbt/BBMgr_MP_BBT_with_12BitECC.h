// The top 5 % of the device as replacement blocks; partition 3 skip-mapped from
// block 0 (logical pairs (7, 8) .. (13, 14) kept on adjacent good blocks),
// partition 4 mapped block for block with its bad blocks replaced from the top.
// Page 0 of blocks 1 and 2 holds the replacement table in 538-byte units under
// a 20-byte BCH-12 code; a later scan recognises the table by its marker and
// takes the bad blocks from byte 512 of pages 0 and 1.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"

class BBMgr_MP_BBT_with_12BitECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_MP_BBT_with_12BitECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int FillBadBlocksWithZeros() override { return 1; }
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkGetNumPages(int) override { return 2; }
  int BB_MarkQueryPage(int idx, int blk, int& page, u16* expect, u16* mask) override;
  u32 BB_MarkAnalyzePageResult(int idx, int blk, u16* result) override;
  bool BB_GetBadBlockInfo(unsigned char* map) override;

  // Partition records: {Start, End (exclusive), Length, Attribute}.
  enum { kStart = 0, kEnd = 1, kLength = 2, kAttribute = 3, kRecordWords = 4 };
  static constexpr u32 kUnused = 0xFFFFFFFFu;
  static constexpr u32 kUnit = 538;
  static constexpr u32 kMarkerAt = 512;

 protected:
  const char* File() const override;

 private:
  u32 Rec(u32 r, u32 field) const { return m_part_p[r * kRecordWords + field]; }
  // Partition 3 and 4 within the device; else 553 and the scheme refused.
  bool CheckMappedPartition(u32 r);
  void MakeBRTable(int dut);
  u8 MapBlock();
  void GenBBTPage(int dut);
  static bool Unmapped(const BadBlockMgr& s, u32 blk, int dut);

  HostMem<u8> m_pBBMarkMap;
  HostMem<u32> m_dwBlockMap[4];
  HostMem<u8> m_bBBTPageBuff[4];
  HostMem<u32> m_BB_RP_Table[4];
  u32 m_rp_count[4] = {0, 0, 0, 0};
  HostMem<u32> m_part_p;
  u32 m_dwTotalPartitions = 0;
  u32 m_dwReplaceBlocks = 0;
  u32 m_dwDevBlocks = 0;
  u8 m_bBBTFound = 1;
  const char* m_refusal = nullptr;
};
