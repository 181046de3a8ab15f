// The block-head image scheme: the partition model with a two-bit table in the
// two highest good blocks of each socket, block heads (where each logical block
// of a partition lies physically) in the first three blocks of two partitions,
// and a spare area with a 3-byte Hamming code and the marker "AFM" per 512
// bytes on every page it builds. A programmed device's table is read back.
#pragma once
#include <array>

#include "bbm/MPFModel.h"
#include "bbm/controller/TwoBitTable.h"

class BBMgr_BBM_VIMG : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_BBM_VIMG() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  u32 GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 i, u32* phys) override;
  // The model's mark list is not built for this scheme.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableGetNumPages() override { return static_cast<int>(kReadBlocks); }
  int BB_TableQueryPage(int q, int& blk, int& page) override;
  int BB_TableAnalyzeResult(int q, u16** pages) override;
  bool BB_GetBadBlockInfo(unsigned char* info) override;

  // ---- codes -------------------------------------------------------------------
  // Hamming code of a unit of 512, 256 or 128 bytes (00 00 00 for another size):
  // row parity pairs (index bit clear, set) from bit 0 of byte 0, the six column
  // parities in bits 2..7 of byte 2.
  static void stm_ecc_gen(const u8* data, u32 len, u8 code[3]);
  // The MSB-first CRC-32 table (polynomial 0x04C11DB7), used right-shifting.
  static const std::array<u32, 256> crctab4VIMG;
  // Check value over words 0 .. 0x7FFE of a head (words stored low byte first).
  static u32 HeadCheckValue(const u8* head);

  static constexpr u32 kHeadBytes = 0x20000;
  static constexpr u32 kHeadWords = kHeadBytes / 4;
  static constexpr u32 kMaxHeadEntries = 0x7FFE;
  static constexpr u32 kHeadBlocks = 3;       // BLOCKHEADTOTAL
  static constexpr u32 kTableBytes = 2048;    // room for 8192 blocks
  static constexpr u32 kPageSlack = 100;      // page buffers are a raw page + 100 bytes
  static constexpr u32 kUnitBytes = 512;
  static constexpr u32 kSignatureAt = 8;      // spare offset of signature and version
  static constexpr u8 kTableVersion = 1;
  // The copies may lie down to m_dev_blocks - 4: all four are read back.
  static constexpr u32 kReadBlocks = 4;

  // ---- data -----------------------------------------------------------------------
  HostMem<u8> m_pBBTBits[4];
  HostMem<u8> m_pBBTPageBuf[4];
  HostMem<u8> m_pBlockHeadA[4];
  HostMem<u8> m_pBlockHeadB[4];
  HostMem<u8> m_pReadPage[4];
  u32 m_dwSwVersion = 0;
  u32 m_TotalBlocks = 0;
  u32 m_BlockHeadStartPartition = 2;
  // Read-back state: found index, per-block flags, each DUT's table block.
  two_bit_table::Reader m_reader;
  u32 alg_debug = 0;
  // Each socket's main and mirror table block (GETBBTBLOCK).
  u32 m_dwTableBlock[4][2] = {};

  static const Variant kVariant;
  static const two_bit_table::ReadLayout kReadLayout;

  // Spare codes of a page built in `page` (main area, then spare area): per
  // unit the Hamming code, "AFM" and the two half parities; `reversed` codes
  // each unit with the bytes of every 4-byte group in reverse order.
  void SpareCodes(u8* page, bool reversed);
  // The head (0 = A over partition N, 1 = B over N + 1) whose blocks hold
  // logical block blk, or -1.
  int HeadOf(u32 blk) const;

 protected:
  const Variant& Var() const override { return kVariant; }
  void SocketMapped(int dut) override;

 private:
  void CheckHeadSettings();
  bool HeadPartition(int head, u32* n) const;
  void mapBBT();
  void GenerateBlockHead();
  void BuildHead(int dut, int head, u8* out);
  bool BuffersReady() const;
  u8* TablePage(int dut, u32 blk);
  u8* HeadPage(int dut, int head, u32 page);
  // The head settings were accepted: heads are built and served.
  bool m_heads_valid = false;
};
