// The partition model with a two-bit table pair in page 0 of each socket's two
// highest good blocks: 540-byte sectors (512 data bytes, 28 spare bytes), the
// table bits in the sectors' data bytes, signature and version in sector 0's
// spare area, and the Reed-Solomon code over GF(2^10) on complemented data.
// Class chain: BBMgr_TAVO_MPF_BBT2 : MPFModel (= MPFModelOn<BBMgr_Qualcomm>) :
// BBMgr_Qualcomm : BBMgr_Skip : BadBlockMgr.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_TAVO_MPF_BBT2 : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_TAVO_MPF_BBT2() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  using MPFModel::BlockNumTranslate;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  // Sector code of `count` bytes (512, or the eight identification bytes):
  // Reed-Solomon parity of the complemented bytes, R7 first, each symbol least
  // significant bit first, the ten bytes complemented.
  static void CalculateECC(u8* ecc, const u8* data, u32 count);
  void MakeSpare(u8* page) const;
  // Table byte of block b in the page (blocks below kMaxBlocks).
  static u32 TableByteAt(u32 blk) { return blk / 4 + kSectorSpare * (blk / kBlocksPerSector); }

  static constexpr u32 kSectorBytes = 540;
  static constexpr u32 kSectorData = 512;
  static constexpr u32 kSectorSpare = 28;
  static constexpr u32 kBlocksPerSector = 2048;
  static constexpr u32 kMaxBlocks = 6144;
  static constexpr u32 kIdAt = 522;      // version, signature, three 0xFF
  static constexpr u32 kIdBytes = 8;
  static constexpr u32 kIdCodeAt = 530;  // ten code bytes of the identification
  static const u8 kMainId[18];           // bytes 522..539 of the main copy
  static const u8 kMirrorId[18];

  // ---- data ------------------------------------------------------------------
  u8* m_pMirrorBBTPage[4] = {nullptr, nullptr, nullptr, nullptr};  // module heap
  u8* m_pMainBBTPage[4] = {nullptr, nullptr, nullptr, nullptr};
  u32 m_location_mirror[4] = {0, 0, 0, 0};
  u32 m_location_main[4] = {0, 0, 0, 0};
  u32 m_dwMirrorBBTBlock = 0;
  u32 m_dwMainBBTBlock = 0;

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterBaseInitialize() override;
  void SocketMapped(int dut) override;

 private:
  void BuildPages(int dut);
  u32 m_page_alloc = 0;  // bytes of each module-heap page
};
