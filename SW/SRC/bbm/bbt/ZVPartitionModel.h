// The partitioned ZV schemes: the partition model on BBMgr_Skip with the ZV
// table of each socket in its two highest good blocks. What differs per member
// (announcement, code, header, pages served, read-back, the table blocks at
// all) is its ZVVariant record.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/MPFModel.h"
#include "bbm/bbt/ZVTable.h"
#include "bbm/controller/TwoBitTable.h"

// A member's record names its partition record and what it changes of these
// defaults, which are the version-2 member's (Skip ZV BBT MPF V2).
struct ZVVariant {
  MPFVariant mpf;
  bool geometry_check = true;  // main areas of 2048 words only (mark offset 48), else 553 and on
  bool hardware_ecc = false;   // reads "Hardware ECC": Hamming code unless set; else the BCH-18 layout
  zv::Format format = zv::kFormatV2;
  bool page_size_check = true;  // "Current only support BBT 1 page,..." when the map does not fit a page
  bool map_memory_text = true;  // 545 "No engoht memory for m_dwBlockMap\n" for a map the host cannot give
  bool table_blocks = true;     // m_dev_blocks - 1 and - 2 go to the two highest good blocks
  bool selects_tables = true;   // and are selected for programming
  bool work_space = true;       // the table pages are built in the work space
  u32 pages_served = 4;         // table pages handed out per table block (0, 2 or 4)
  bool reads_back = true;       // the engine reads the tables back (BB_QueryStyle 2)
};

class ZVPartitionModel : public MPFModelOn<BBMgr_Skip> {
 public:
  using MPFModelOn<BBMgr_Skip>::MPFModelOn;
  void AfterPlacement();

  void Initialize() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return ZVVar().reads_back ? BBMARK_TABLE : BBMARK_DEFAULT; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int i, int& block, int& page) override;
  int BB_TableAnalyzeResult(int i, u16** words) override;
  int BB_TableGetNumPages() override { return 4; }
  bool BB_GetBadBlockInfo(unsigned char* info) override { return m_bbt.GetBadBlockInfo(*this, info); }

  u32 m_dwMainBytes = 0;
  u32 m_dwSpareBytes = 0;
  u32 m_dwPageBytes = 0;
  u32 m_dwBlockBytes = 0;
  u8 m_bBBT0Found[4] = {0, 0, 0, 0};
  u8 m_bBBT1Found[4] = {0, 0, 0, 0};
  // m_nBBTFoundIndex, m_pBadBlkFlags (released with the scheme), m_dwBBTBlock.
  two_bit_table::Reader m_bbt;
  char m_szMsg[100] = {};
  u32 m_dwZVAttribute[16] = {};  // "QMP Partition %d Attribute", read and never used
  u32 m_dwPhysBlock[4] = {0, 0, 0, 0};
  zv::Table m_table;
  u32 m_dwHardwareECC = 0;

 protected:
  virtual const ZVVariant& ZVVar() const = 0;
  const MPFVariant& Var() const override { return ZVVar().mpf; }
  const char* File() const override { return ZVVar().mpf.file; }
  void AfterBaseInitialize() override;
  void AfterPartitionsRead() override;

 private:
  bool HasMap(int d) const { return m_dwBlockMap[d] != nullptr; }
  HostMem<u8> m_read_page;  // one read-back page in byte order
};
