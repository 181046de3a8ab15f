// Plain skipping with the ZV bad-block table: every socket's two highest good
// blocks receive a copy of its table (header and two-bit map, Hamming-coded
// unless "Hardware ECC" is set); the image keeps the logical blocks below
// m_dev_blocks - m_blk_bad_max.
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/HostMem.h"
#include "bbm/bbt/ZVTable.h"

class BBMgr_ZV_BBT : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_ZV_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  void NAND_m_Ecc1Calculate(u32* data, u16* code, u32 length);

  u32 m_dwMainBytes = 0;
  u32 m_dwSpareBytes = 0;
  u32 m_dwPageBytes = 0;
  u32 m_dwBlockBytes = 0;
  HostMem<u32> m_dwBlockMap[4];
  u32 m_dwPhysBlock[4] = {0, 0, 0, 0};
  zv::Table m_table;  // the table pages in the host's work space
  u32 m_dwHardwareECC = 0;
  char m_szMsg[100] = {};

 protected:
  const char* File() const override;
};
