// The partition model with reverse partitions: a partition whose attribute is
// set is filled from its End downward. Each socket's two-bit table (a bad
// block's pair reads 10) goes into page 0 of logical blocks m_dev_blocks - 1
// and - 2, signed "Bbt0" / "1tbB" with a version byte in the spare area and
// coded with a 3-byte Hamming code per 512 bytes; a programmed device's tables
// are read back from its top blocks.
#pragma once
#include "bbm/MPFModel.h"
#include "bbm/controller/TwoBitTable.h"

class BBMgr_NewKLA : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_NewKLA() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  u32 GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 i, u32* phys) override;
  // The mark list is built and handed out, but not announced.
  bool HasSpecialBBmark() override { return false; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_blk_bad_max); }
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** pages) override;
  bool BB_GetBadBlockInfo(unsigned char* info) override;

  // 3-byte Hamming code of a unit of 512 (or 256) bytes as the routine reads
  // it: 32-bit words whose bytes are taken least significant first, which the
  // caller arranges by reversing every 4-byte group of the page bytes. The code
  // bytes C0, C1, C2 (inverted line and column parities) go to code[0..2].
  static void ECC_Dunmore_3BYTE(const u8* words, u32 len, u8 code[3]);

  static constexpr u32 kUnitBytes = 512;
  static constexpr u32 kSignatureAt = 8;   // spare offset of the signature, version at + 4
  static constexpr u32 kSliceBytes = 16;   // spare bytes per 512-byte unit
  static constexpr u32 kCodeAt = 2;        // C1, C0, C2 from here in each slice

  HostMem<u8> m_pBBTPageBuf[4];
  HostMem<u8> m_pReadPage[4];
  // Read-back state: found index (a table accepted on some DUT), per-block
  // flags, each DUT's table block.
  two_bit_table::Reader m_reader;
  u32 m_dwVersion = 1;

  static const Variant kVariant;
  static const two_bit_table::ReadLayout kReadLayout;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterPartitionsRead() override;
  void BuildSpecialBBmark() override;
  WalkChecks WalkCheckTexts(u32 n) const override;

 private:
  void CreateBBT();
  // The socket's table page with signature, version and codes (null without it).
  u8* CompleteTablePage(int dut, u32 blk);
  // Logical block blk lies in a used partition's image data.
  bool Programmed(u32 blk) const;
  bool m_table_built[4] = {false, false, false, false};
};
