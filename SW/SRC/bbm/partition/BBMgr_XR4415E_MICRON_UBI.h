// UBI partitions from the image's partition table, as the J6XX scheme, with
// the erase-counter header pages built here (big-endian, BCH-8 spare code)
// and a per-socket boot record in page 0 of block 0 that points at the first
// pages of partitions 1 and 2.
#pragma once
#include "bbm/ChunkLayout.h"
#include "bbm/partition/UbiPartitionScheme.h"

class BBMgr_XR4415E_MICRON_UBI : public UbiPartitionScheme {
 public:
  using UbiPartitionScheme::UbiPartitionScheme;
  ~BBMgr_XR4415E_MICRON_UBI() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const Variant kVariant;
  // BCH-8 over each 512-byte chunk, 13 code bytes per chunk from spare byte 12.
  static const chunk_layout::ChunkLayout kChunks;
  static constexpr u32 kBootRecordBytes = 60;

  void Initialize() override;

  // The BCH-8 codes of the raw page's main area into its spare area.
  void CalculateSpareData(unsigned char* page);
  // The boot record of a DUT from its current bad-block list.
  void BuildBootRecord(int dut, unsigned char* rec) const;

  HostMem<unsigned char> m_pZeroBlkPage[4];
  unsigned char m_ZeroBlkRec[4][kBootRecordBytes] = {};
  u32 m_zero_blk = 0;

 protected:
  const Variant& Var() const override { return kVariant; }
  bool LoadHeaderPage(u32 p, unsigned char* page) override;
  bool ReloadsHeaderPages() const override { return false; }
  void BeforeMapping(int dut) override;
  void AfterMapping(int dut) override;
  // Block 0: each socket's boot page in page 0, nothing else.
  void PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) override;
};
