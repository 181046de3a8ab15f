// The partition model with three partition roles: a table partition whose
// image blocks carry each socket's BBT/SBT page in page 0, the two blocks after
// it that must be good, and a range programmed block for block whose bad blocks
// are replaced by good blocks of the partition that follows it.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_BBM_PYR : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_BBM_PYR() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // The model's mark list is not built for this scheme.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }

  static constexpr u32 kTableId = 0x4D42;
  static constexpr u32 kReplacedId = 0x534F;
  static constexpr u32 kReplacedLastId = 0x524F;
  static constexpr u32 kEntries = 340;
  static constexpr u32 kBbtAt = 32;
  static constexpr u32 kSbtAt = 372;
  static constexpr u32 kSbtEnd = 1052;
  static constexpr u8 kGood = 0xFF, kBad = 0x00, kReplaced = 0x01;
  static constexpr u16 kNoEntry = 0xFFFF;

  u8 CheckIPLIsBad() const;
  // False when a socket it failed was the last one.
  bool MakeBBTSBTAndMap();
  void GenBBTPage();
  static u32 CalcCS(const u8* data, u32 n);

  u32 m_dwPartitionID[16] = {};
  HostMem<u8> m_pBBTPageBuf[4];
  u32 m_dwBBTPartition = kUnused;
  u32 m_dwIPLPartition = kUnused;
  u32 m_dwReplacedPartition = kUnused;
  u32 m_dwSBTPartition = kUnused;
  // Entries in socket order, held as numbers until the page is written.
  u8 m_bbt[4][kEntries] = {};
  u16 m_sbt[4][kEntries] = {};

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterPartitionsRead() override;

 private:
  bool Used(u32 n) const { return n < 16 && IsPartitionUsed(n); }
  bool Replaces() const { return Used(m_dwReplacedPartition) && Used(m_dwSBTPartition); }
  bool HasTablePage() const { return Used(m_dwBBTPartition) && m_pBBTPageBuf[0] && m_table_fits; }
  bool m_table_fits = false;
};
