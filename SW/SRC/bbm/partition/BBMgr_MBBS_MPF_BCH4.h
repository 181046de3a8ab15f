// Sixteen "ALG_MBBS" partitions in two groups: group 1 (the U-Boot partitions)
// in place in fixed groups of blocks, each of which must hold a usable block;
// group 2 skipping bad blocks inside each partition. A two-bit bad-block table
// ("Bbt0" and its mirror "1tbB") is kept in two good blocks searched downward
// from a configurable location, read back at power-up as the way bad blocks
// are found, with a 4-bit BCH code over GF(2^13) per 512-byte sector.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/partition/MbbsPartitions.h"
#include "bbm/PseudoWindow.h"

class BBMgr_MBBS_MPF_BCH4 : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = mbbs::kParts;
  static constexpr u32 kUnused = mbbs::kUnused;
  static constexpr u32 kSector = 512;
  static constexpr u32 kCodeBytes = 8;
  static constexpr u32 kMagicAt = 56;    // logical spare byte of the pattern
  static constexpr u32 kVersionAt = 60;  // logical spare byte of the version

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~BBMgr_MBBS_MPF_BCH4() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override { return 1; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_dwBBTReservedBlocks); }
  bool BB_GetBadBlockInfo(unsigned char* bad_map) override;

  void MapBlocks();
  void MapBlocks_Branch1(int dut, u32 first, u32 last);
  void MapBlocks_Branch2(int dut, u32 first);
  void MapBlocks_BBT(int dut, u32 reserved);
  void CreateBBT();
  void ConvertLogicPageToPhysicalPage(unsigned char* phys, unsigned char* logic);
  void ConvertPhysicalPageToLogicPage(unsigned char* logic, unsigned char* phys);
  bool IsPartitionUsed(u32 n) const { return n < kParts && m_dwDevicePartitionStartBlock[n] != kUnused; }

  // The sector code: 52 parity bits most significant first in code bytes 0 to
  // 6 (low four bits of byte 6 zero), byte 7 zero.
  static void BCH_4bits_m13(const unsigned char* data, unsigned char* code, int data_bytes, int code_bytes);

  static const unsigned char m_saBBMark[4];
  static const char m_sTableMagic[2][5];

  // ---- data, in declaration order -------------------------------------------
  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwBBSPartition = 0;
  HostMem<unsigned char> m_pBadBlockFlags[4];
  HostMem<unsigned char> m_pMustGoodBlocks;
  u32 m_dwBBTLocation = m_dev_blocks - 1;
  u32 m_dwBBTReservedBlocks = 4;
  u32 m_dwUbootBlockGroup = 3;
  u32 m_dwBBTInitVersion = 0;
  bool m_bResetBBTVersion = false;
  HostMem<unsigned char> m_pBBTLogicPage[4];
  HostMem<unsigned char> m_pBBTPhysPage[4];
  unsigned char m_BBTExist = 0;
  u32 m_dwPartitionGapBlocks[kParts] = {};
  HostMem<u32> m_dwBlockMap[4];

 protected:
  const char* File() const override;

 private:
  mbbs::Table Partitions() {
    return {.start = m_dwDevicePartitionStartBlock,
            .end = m_dwDevicePartitionEndBlock,
            .length = m_dwPartitionLength,
            .size = m_dwPartitionSize};
  }
  void ReadSettings();
  void ReadMustGoodBlocks();
  // 0 for the table block of logical block m_dev_blocks - 1, 1 for the one
  // before it, -1 for any other block.
  int TableIndex(u32 blk) const;
  void BuildTablePage(int dut, int index);
  // Main sectors and their codes between the two layouts: 520-byte units
  // (sector, then its code) and the spare bytes after the codes.
  void MoveUnits(unsigned char* phys, unsigned char* logic, bool to_phys) const;
  // Whether a selected logical block other than the two table blocks lies on
  // physical block `phys` of this socket.
  bool HoldsImageBlock(int dut, u32 phys) const;
  // The table fits this page: 2048-byte main area, table within it, codes,
  // pattern and version in the spare area.
  bool m_table_fits = false;
  pseudo_window::LastServed m_served;
  partition_refusal::Refusal m_refusal;
};
