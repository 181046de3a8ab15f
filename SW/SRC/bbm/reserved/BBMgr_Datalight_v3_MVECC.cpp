#include "bbm/reserved/BBMgr_Datalight_v3_MVECC.h"

#include "ModHeap.h"
#include "bbm/ChunkLayout.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"
#include "bbm/reserved/FlashFXMapWalk.h"
#include "bbm/reserved/ReservedAreaModel.h"
#include "ose.h"

BBM_REGISTER_SCHEME("FlashFX Pro 3.0 with MarvelECC", 0x8E, "..\\BBMgr_Datalight_v3_MVECC",
                    &BBMgrDatalight_v3MVECC::Construct)

BBMgrDatalight_v3MVECC::~BBMgrDatalight_v3MVECC() { ose::dbgprintf("BBMgrDatalight_v3MVECC: dtor\n"); }

BadBlockMgr* BBMgrDatalight_v3MVECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgrDatalight_v3MVECC>(params);
}

void BBMgrDatalight_v3MVECC::AfterPlacement() {
  FlashFXModel::AfterPlacement();
  m_file = kSchemeFile;
}

void BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(const unsigned char* sector, unsigned char* code,
                                                unsigned char wordSize) {
  ::ECC_Monahans_6BYTE(sector, code, wordSize);
}

void BBMgrDatalight_v3MVECC::Initialize() {
  FlashFXModel::Initialize();
  // A spare area too small for the eight codes gets none (553 once here).
  chunk_layout::Check(nr_code::SixByteLayout<&::ECC_Monahans_6BYTE>(m_dev_word_size), *this, kSchemeFile);
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
  const u32 entries = ffx_map::MapEntries(m_mainarea_sz_bytes);
  // The module heap raises its own 552 when it cannot serve the map.
  u32* map = entries ? modheap::NewArray<u32>(entries) : nullptr;
  if (!map) return RefuseAllSockets("Malloc is not successful.") != 0;
  const ffx_map::Header header = V3Header();
  const chunk_layout::ChunkLayout code = nr_code::SixByteLayout<&::ECC_Monahans_6BYTE>(m_dev_word_size);
  bool none_left = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    ResetSocket(s);
    const u32 lower = ffx_map::MarvellWalk(*this, s, map, entries, 0, &ffx_map::V3Replacement);
    m_BMPPhysBlk[s] = lower;
    none_left |= CheckCount(s, ListedCount(s));
    none_left |= CheckPair(s, map, entries, lower + 1);
    WriteCopies(s, map, entries, header);
    for (int c = 0; c < 2; ++c)
      if (m_pBMPBuf[s][c]) chunk_layout::FillPage(code, m_pBMPBuf[s][c], m_mainarea_sz_bytes, m_spare_sz_bytes);
  }
  modheap::DeleteArray(map, entries);
  return none_left;
}
