// The sixteen-partition model with the first four pages of logical block 0
// built per socket: a bad-block list page (three copies) and a status page
// ("STAT"), each with a CRC-16 and a BCH-8 code of its first four sectors.
#pragma once
#include "bbm/MPFModel.h"

// CRC-16 with polynomial 0x8005 from 0x4F4E, most significant bit first, no
// reflection, no final XOR.
u16 DwsmCrc16(const u8* data, u32 len);

class BBMgr_MPF_DWSM : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_MPF_DWSM() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // The engine's default mark test applies.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }

  static constexpr u32 kBuiltPages = 4;    // pages 0 .. 3 of logical block 0
  static constexpr u32 kCodedSectors = 4;  // 512-byte sectors with a code
  static constexpr u32 kCodeBytes = 13;
  static constexpr u32 kCodeSlot = 14;
  static constexpr u32 kCodeAt = 4;        // first code slot in the spare area

  // DUT d's list page and status page in the work space (null when not built).
  u8* ListPage(int dut) const;
  u8* StatusPage(int dut) const;

  u32 m_main_bytes = 0;
  u32 m_spare_bytes = 0;
  u32 m_raw_page_bytes = 0;
  u32 m_block_bytes = 0;
  u32 m_dwPartitionAttribute[16] = {};
  u32 m_workspace_size = 0;
  u8* m_workspace = nullptr;

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterPartitionsRead() override;

 private:
  void BuildPages(int dut);
  void CodeSectors(u8* page);
  bool m_pages_ready = false;
  u8* m_given[4] = {nullptr, nullptr, nullptr, nullptr};  // pages of the last request
};
