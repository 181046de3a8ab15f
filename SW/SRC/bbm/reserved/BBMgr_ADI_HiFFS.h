// ADI with HiFFS: an eight-block boot area whose boot code is placed by
// skipping, a data area whose bad blocks are replaced from the top of a
// reserved area at the device end, and C copies of the HiFFS map in the lowest
// good blocks of that area, each page with the ADI spare code.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_ADI_HiFFS : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_DataBlocks + MAP_TABLE_NUM_BLOCKS; }
  u32 NumBlocksReadGet() override { return m_DataBlocks + MAP_TABLE_NUM_BLOCKS; }
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_ADI_HiFFS() override;
  virtual bool BMPBufferGenerate();

  void BootLoaderBlockMapGenerate();
  void SetSpareAreaValues(const u8* page, u8* spare);
  void MakeECC(const u8* data, u8* code);
  // Map page p of copy c for DUT s into its page buffer.
  void BuildMapPage(int s, u32 c, u32 p);
  // Map pages per copy: ceil(K / 120).
  u32 MapPages() const;

  static constexpr u32 kBootBlocks = 8;

  u32 MAP_TABLE_NUM_BLOCKS = 0;
  u32 m_BootCodeSize = 0;
  u32 m_BootBlocks = kBootBlocks;
  u32 m_RBAStart = 0;
  u32 m_RBASize = 0;
  u32 m_DataBlocks = 0;
  u32 m_RawPageBytes = 0;
  u32 m_TableEntries = 0;
  HostMem<u32> m_pMapTable[4];
  HostMem<u32> m_pBootMap[4];
  HostMem<u32> m_pMapBlk[4];
  HostMem<u8> m_pPageBuf[4];
  HostMem<u8> m_pBlankPage;
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

 private:
  void Refuse(int line, const char* text);
  // DUT s's map copies, marks and replacements; false when they do not fit.
  bool BuildMap(int s);
};
