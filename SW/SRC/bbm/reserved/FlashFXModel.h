// What the FlashFX Pro 3.0 family shares: a reserved area at the top of the
// device that replaces bad user blocks, two map blocks announced after the
// image (logical E and E + 1) whose page 0 is a per-socket map page, the
// translation, the page service and the 16-bit mark list. The schemes add how
// the map is walked (BMPBufferGenerate) and what else their pages carry.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"
#include "bbm/reserved/FlashFXMapPage.h"

class FlashFXModel : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  // The 3.0 set-up: reserved area of D x 24 / 1024 blocks, buffers, map
  // blocks announced, mark list, maximum user data.
  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  u32 NumWordsProgPerPageGet(u32 blk, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 blk, u32 page) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // The list checks, then every socket's map pages.
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  bool HasSpecialBBmark() override { return m_dev_word_size == 2; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  // Builds every socket's map pages; true when no socket is left.
  virtual bool BMPBufferGenerate() = 0;

  void InsertParityBit(u16& value, int kind, int position);
  void InsertParityBit(u32& value, int kind, int position);

  u32 m_RBAStartBlk = 0;
  u32 m_RBABlkCnt = 0;
  u32 m_UBAStartBlk = 0;
  u32 m_BMPStartBlk = 0;  // E: image blocks, and the first map block
  u32 m_BMPBufSize = 0;
  HostMem<unsigned char> m_pBMPBuf[4][2];
  HostMem<unsigned char> m_pBlankPageBuf;
  HostMem<u16> m_pSpecialBBmark;
  u32 m_BMPPhysBlk[4] = {0, 0, 0, 0};
  // Set for the region of a composite: its block 0 is not the device's (the
  // composite checks that one), so a bad one is replaced like any other.
  bool m_in_region = false;

 protected:
  // The scheme's file text for the errors the model raises.
  const char* m_file = "";
  // Set when the scheme cannot work: every socket is failed with it.
  const char* m_refusal = nullptr;
  // False while E is refused: nothing is programmed or read.
  bool m_map_blocks_ok = false;

  // Page buffers (allocated when missing), the areas, E (at least min_e) and
  // the map blocks' selection.
  void SetUpMapArea(u32 min_e);
  void BuildSpecialMarkList();
  void LogMaxUserData();
  // Both copy buffers of socket s back to their fill; every listed block
  // without a replacement.
  void ResetSocket(int s);
  // The count checks of the map builders; true when no socket is left.
  bool CheckCount(int s, u32 n);
  // Fails socket s when the map pair was not marked at `upper` (the map then
  // lies on blocks the socket may not hold); true when no socket is left.
  bool CheckPair(int s, const u32* map, u32 entries, u32 upper);
  void WriteCopies(int s, const u32* map, u32 entries, const ffx_map::Header& h);
  ffx_map::Header V3Header();
  void Refuse(const char* text);
};

// The "Reserved block array too small" line of socket s with count n.
void FlashFXTooSmallText(char* out, unsigned size, u32 n, int s);
