// Kelvane NAND: the last M + 5 blocks are kept apart; the five highest good
// blocks of each socket hold a device-information block, two copies of a
// two-bit bad-block table and two copies of a 16-bit block map, and bad blocks
// of the data area are replaced from block D - M - 5 upward. Table pages carry
// a 3-byte Hamming code per 512 bytes, page 0 of a table block a marker.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_Kelvane_NAND : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Kelvane_NAND() override;

  // False when the socket cannot hold its replacements.
  bool MapTableGenerate(int s);
  u32 FindReplacement(u32 blk, u32 j, int s) const;
  void UPDATE_BBT(u32 blk, u8* table);
  void UPDATE_BBM(u32 blk, u8* map, u32 replacement);
  void InsertTableMarker(u32 blk, u8* page);
  // The 3-byte code of 512 bytes; `bus_bytes` 1 or 2.
  static void ECC_Hamming_3BYTE(const u8* data, u8* code, u32 bus_bytes);

  static constexpr char NFI_MARKER[] = "fN0i";
  static constexpr char BBT0_MARKER[] = "bB0t";
  static constexpr char BBT1_MARKER[] = "t1Bb";
  static constexpr char BBM0_MARKER[] = "bB0m";
  static constexpr char BBM1_MARKER[] = "m1Bb";
  static constexpr u32 kTables = 5;
  static constexpr u32 kCodeAt = 40;  // spare byte of the first code

  u32 m_BBTPages = 0;
  u32 m_BBMPages = 0;
  u16 m_MarkerLen = 4;
  u32 m_LastDataBlk = m_dev_blocks - m_blk_bad_max - 1;
  HostMem<u8> m_pBlankPage;
  HostMem<u8> m_pBBT[4];
  HostMem<u8> m_pBBM[4];
  HostMem<u16> m_pSpecialBBmark;
  // Per socket, the physical block of each table (information block first).
  u32 m_TableBlk[4][kTables] = {};
  // Why every socket is refused (null: the layout holds).
  const char* m_refusal = nullptr;

 private:
  void Refuse(int line, const char* text);
  u32 Main() const { return m_page_size * m_dev_word_size; }
  u32 TableStart() const { return m_img_blocks - m_blk_bad_max - kTables; }
  void PutCodes(u8* page) const;
};
