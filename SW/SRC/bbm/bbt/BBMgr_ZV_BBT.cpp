#include "bbm/bbt/BBMgr_ZV_BBT.h"

#include <cstring>

#include "bbm/SocketMaps.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Skip_ZV_BBT", 0xE3, "..\\BBMgr_Skip_ZV_BBT", &BBMgr_ZV_BBT::Construct)

BBMgr_ZV_BBT::~BBMgr_ZV_BBT() { ose::dbgprintf("BBMgr_ZV_BBT: dtor\n"); }

BadBlockMgr* BBMgr_ZV_BBT::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ZV_BBT>(params); }

const char* BBMgr_ZV_BBT::File() const { return kSchemeFile; }

void BBMgr_ZV_BBT::AfterPlacement() {
  m_dwMainBytes = m_page_size * m_dev_word_size;
  m_dwSpareBytes = m_spare_sz * m_dev_word_size;
  m_dwPageBytes = m_dwMainBytes + m_dwSpareBytes;
  m_dwBlockBytes = m_dwPageBytes * m_pages_per_blk;
  if (m_page_size == 2048) m_bad_blk_mark_offset = 48;
  else SchemeRaise(bbm_err::kParameter, __LINE__, "Not supported NAND GEOMETRY ");
}

void BBMgr_ZV_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_dwHardwareECC = zv::ReadHardwareEcc(*this, m_szMsg, sizeof m_szMsg, kSchemeFile, __LINE__);
  // A socket without its map is failed at the scan.
  for (auto& map : m_dwBlockMap)
    if (!map) map.Alloc(m_flashapi_p, m_dev_blocks);
  // The logical blocks between the image and the table blocks have no block.
  const u32 image_end = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  for (u32 b = image_end; b + 2 < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  for (u32 copy = 0; copy < 2 && copy < m_dev_blocks; ++copy)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, zv::CopyBlock(*this, copy), true);
  m_flashapi_p->SectorSelectUpdate();
  m_table.Take(*this, m_szMsg, sizeof m_szMsg, kSchemeFile, __LINE__);
}

int BBMgr_ZV_BBT::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

void BBMgr_ZV_BBT::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  m_table.Preset(zv::kFormatV1);
}

int BBMgr_ZV_BBT::BadBlocksReadNotify() {
  if (m_table.Refusal()) return RefuseAllSockets(m_table.Refusal());
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r != 0) return r;
  for (int d = 0; d < 4; ++d) {
    if (m_dwBlockMap[d]) {
      for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[d][b] = kNoBlock;
    } else if ((ActiveDUTMask() & (1u << d)) && FailSocket(d, nullptr)) {
      return 1;
    }
  }
  const u32 image_end = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  for (u32 l = 0; l < image_end; ++l) {
    SkipScheme::BlockNumTranslate(l, m_dwPhysBlock, 0);
    for (int d = 0; d < 4; ++d)
      if (m_dwBlockMap[d]) m_dwBlockMap[d][l] = m_dwPhysBlock[d];
  }
  u32* const maps[4] = {m_dwBlockMap[0], m_dwBlockMap[1], m_dwBlockMap[2], m_dwBlockMap[3]};
  zv::MapTableBlocks(*this, maps);
  for (int d = 0; d < 4; ++d) m_table.Build(*this, d, zv::kFormatV1, zv::kHamming, m_dwHardwareECC != 0);
  return zv::CheckPlacement(*this);
}

int BBMgr_ZV_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const bool has_map[4] = {m_dwBlockMap[0] != nullptr, m_dwBlockMap[1] != nullptr, m_dwBlockMap[2] != nullptr,
                           m_dwBlockMap[3] != nullptr};
  if (zv::Serve(m_table, *this, 2, has_map, blk, page, mode, data, info)) return 0;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

void BBMgr_ZV_BBT::NAND_m_Ecc1Calculate(u32* data, u16* code, u32 length) {
  zv::NAND_m_Ecc1Calculate(reinterpret_cast<const u8*>(data), code, length);
}

bool BBMgr_ZV_BBT::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const { return zv::LeftOut(*this, 2, k, out); }
