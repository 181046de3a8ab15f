// Sixteen partitions with skipping of bad blocks and, on every socket, a main
// and a mirror two-bit table in the two highest good blocks in the layout of the
// STMicroelectronics NAND tools: page 0 holds the table, the last page a header
// signed "Bbt0" or "1tbB", both coded with the 18-bit BCH code. The table block
// images are built in the host's work space; a programmed device's table is
// read back. The clean-marker variant (BBMgr_Skip_BBT_MPF_QP47ECC_HCC) is this
// implementation with its options.
// Class chain: BBMgr_Skip_BBT_MPF_BCH18_STM : MPFModelOn<BBMgr_Skip> :
// BBMgr_Skip : SkipScheme : BadBlockMgr.
#pragma once
#include "bbm/MPFModel.h"
#include "bbm/controller/TwoBitTable.h"

class BBMgr_Skip_BBT_MPF_BCH18_STM : public MPFModelOn<BBMgr_Skip> {
 public:
  using Model = MPFModelOn<BBMgr_Skip>;
  using Model::Model;
  ~BBMgr_Skip_BBT_MPF_BCH18_STM() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  // No mark list: a device without a table falls back to the engine's own scan.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableGetNumPages() override { return static_cast<int>(kQueries); }
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** pages) override;
  bool BB_GetBadBlockInfo(unsigned char* info) override;

  // Where the two variants differ.
  struct Options {
    bool coded;            // BCH-coded table and header pages (else: uncoded, signature in spare)
    bool boot_check;       // partition 1 needs six adjacent good blocks
    bool clean_markers;    // every block programmed, clean markers where no image data goes
    bool reserve_follows;  // reserve blocks mapped onto the blocks after the data
    bool page0_reader;     // read-back of page 0 of the top four blocks at m_dwSigPos
    const char* area_text;  // table-area refusal line
  };
  static const Options kOptions;

  // A header page of `bytes` bytes before coding.
  static void BuildHeader(u8* page, u32 bytes, bool main);
  // Boot-loader rule: Start..End holds a run of six good blocks on the DUT
  // (a partition without listed bad blocks passes).
  bool BootPartitionFits(int dut) const;
  // Bytes of the work-space area the tables (and the clean-marker page) take.
  u64 AreaBytes() const;
  bool AreaReady() const { return m_area_ok; }
  u8* TableBlock(int dut, bool main) const;

  static constexpr u32 kQueries = 8;
  static constexpr u32 kTopBlocks = 4;
  static constexpr u32 kBootRun = 6;
  static constexpr u32 kSpareSigAt = 12;  // uncoded layout: spare bytes of signature and version
  static const u8 kHeaderText[];
  static const u8 kCleanMarker[8];

  // ---- data ------------------------------------------------------------------
  u32 m_dwMainBytes = 0, m_dwSpareBytes = 0, m_dwPageBytes = 0, m_dwBlockBytes = 0;
  u8 m_bMainSigFound[4] = {0, 0, 0, 0};
  u8 m_bMirrorSigFound[4] = {0, 0, 0, 0};
  // Found index, per-block flags (bit s = bad in socket s's table), table block per socket.
  two_bit_table::Reader m_reader;
  char m_szMsg[100] = {};
  u8* m_pWorkSpace = nullptr;
  u32 m_dwSigPos = 0;                  // clean-marker variant: raw-page position of the signature read
  HostMem<u8> m_pHostSelected;         // clean-marker variant: the host's selection per block
  HostMem<u8> m_pMarkedPage;           // clean-marker variant: image page 0 with its marker
  HostMem<u8> m_pReadPage[4];

  static const Variant kVariant;

 protected:
  const char* File() const override;
  const Variant& Var() const override { return kVariant; }
  virtual const Options& Opt() const { return kOptions; }
  void AfterBaseInitialize() override;
  void AfterPartitionsRead() override;
  // The clean-marker variant's selection: every block that maps somewhere.
  void SelectEveryBlock();
  // Whether logical block blk maps to a block on some socket (the clean-marker variant).
  bool MapsSomewhere(u32 blk) const;
  bool InUsedPartition(u32 blk) const;

 private:
  void MapReserves(int dut);
  void BuildTables(int dut);
  bool TableFound(int dut, u32 block, int q, const u8* buf);
  static bool Withheld(const BadBlockMgr& s, u32 blk, int dut);
  bool m_area_ok = false;
};
