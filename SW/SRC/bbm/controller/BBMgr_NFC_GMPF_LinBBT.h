// Multiple partitions from the "QMP Partition N ..." settings, skip-mapped per
// socket, with a two-bit table page in the i.MX25/i.MX35 NFC layout (one
// 528-byte sector with its Reed-Solomon parity) in page 0 of every block of
// the last partition. The engine scans the marks with a fixed table; the table
// is not read back.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_NFC_GMPF_LinBBT : public MPFModel {
 public:
  static constexpr u32 kMarkCodes = 64;

  using MPFModel::MPFModel;
  ~BBMgr_NFC_GMPF_LinBBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // The engine writes zeros into the bad blocks at the first program.
  int FillBadBlocksWithZeros() override { return 1; }
  bool HasSpecialBBmark() override { return m_fixedMarks != nullptr; }
  u16* GetSpecialBBmark() override { return m_fixedMarks; }
  using MPFModel::BlockNumTranslate;

  // First logical block whose page 0 is the table page (m_dev_blocks: none).
  u32 m_dwBBTStartBlock = 0;
  HostMem<u8> m_pBBTPageBuf[4];

 protected:
  const Variant& Var() const override;

 private:
  void BuildTablePage(int dut);
  // The fixed mark table, on the module heap (the model's own list is host memory).
  u16* m_fixedMarks = nullptr;
};
