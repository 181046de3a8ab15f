#include "bbm/reserved/BBMgr_Monahans_FX41_MIX.h"

#include <cstdio>

#include "bbm/reserved/FlashFXComposite.h"
#include "bbm/reserved/FlashFXModel.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Monahans_FX41_MIX", 0xEC, "..\\BBMgr_Monahans_FX41_MIX", &BBMgr_Monahans_FX41_MIX::Construct)

namespace {
const char kRegionRefused[] = "Parameter out of range: MONFX41_MIX: Monahans blocks ";
}  // namespace

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  ose::dbgprintf("BBMgr_Monahans_FX41_MIX: dtor\n");
  if (m_pMonahansBBM) m_pMonahansBBM->DeleteObj();
  if (m_pFX41BBM) m_pFX41BBM->DeleteObj();
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Monahans_FX41_MIX>(params);
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params, int id) {
  return ffx_composite::Build(params, id, kSchemeFile);
}

void BBMgr_Monahans_FX41_MIX::Initialize() {
  ose::dbgprintf("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n", m_dev_word_size);
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048)
    SchemeRaise(bbm_err::kParameter, __LINE__, "Only 2048 page devices supportted by this BBM now");
  u32 v = 0;
  m_MonahansBlkCnt = m_flashapi_p->SFValueGet("MONFX41_MIX: Monahans blocks", &v) ? v : 6;
  m_ReservedBlkCnt = m_flashapi_p->SFValueGet("MON: Number of Reserved blocks", &v) ? v : m_MonahansBlkCnt - 1;
  char line[200];
  std::snprintf(line, sizeof line,
                "Monahans Managed Area takes #%d blocks(in the front of the chip) and reserved #%d blocks for BB(at "
                "the end of the chip)\n",
                static_cast<int>(m_MonahansBlkCnt), static_cast<int>(m_ReservedBlkCnt));
  m_flashapi_p->EvtLogWrite(line);
  // F + N must leave a FlashFX region on the device and in the image.
  const u64 cut = static_cast<u64>(m_MonahansBlkCnt) + m_ReservedBlkCnt;
  m_refusal = nullptr;
  if (cut >= m_dev_blocks || cut >= m_img_blocks) {
    m_refusal = kRegionRefused;
    SchemeRaise(bbm_err::kParameter, __LINE__, kRegionRefused);
  }

  BB_SCHEME_PARAMS p = {m_dev_blocks, m_img_blocks, m_pages_per_blk, m_blk_bad_max, m_page_size,
                        m_spare_sz, m_flashapi_p, static_cast<unsigned char>(m_dev_word_bits), m_die_avail_start,
                        m_die_data_start, m_die_avail_end, m_die_data_end, m_whole_avail_size};
  if (!m_pMonahansBBM) m_pMonahansBBM = Construct(&p, 0x6C);
  if (!m_pFX41BBM && !m_refusal) {
    p.dev_blocks = m_dev_blocks - static_cast<u32>(cut);
    p.img_blocks = m_img_blocks - static_cast<u32>(cut);
    m_pFX41BBM = Construct(&p, 0xD2);
  }
  if (m_pMonahansBBM) {
    m_pMonahansBBM->Initialize();
    m_pMonahansBBM->NewImageDataNotify();
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Monahans not contructed");
  }
  if (m_refusal) return;
  if (!m_pFX41BBM) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "FX41 not contructed");
    return;
  }
  // Identifier 0xD2 is built as a FlashFX model.
  ffx_composite::InitializeRegion(static_cast<FlashFXModel&>(*m_pFX41BBM), *this, m_MonahansBlkCnt,
                                  m_dev_blocks - m_ReservedBlkCnt);
  const u32 n = RegionBlocks();
  if (n < 2) return;
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, n + m_MonahansBlkCnt - 2, true);
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, n + m_MonahansBlkCnt - 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

u32 BBMgr_Monahans_FX41_MIX::RegionBlocks() { return m_pFX41BBM && !m_refusal ? m_pFX41BBM->NumBlocksProgGet() : 0; }

u32 BBMgr_Monahans_FX41_MIX::NumBlocksProgGet() {
  if (m_refusal) return 0;
  u64 n = static_cast<u64>(RegionBlocks()) + m_MonahansBlkCnt;
  if (n > m_dev_blocks) n = m_dev_blocks;
  if (n > m_img_blocks) n = m_img_blocks;
  return static_cast<u32>(n);
}

int BBMgr_Monahans_FX41_MIX::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
  const u32 f = m_MonahansBlkCnt;
  if (blk < f) {
    if (m_pMonahansBBM) m_pMonahansBBM->BlockNumTranslate(blk, phys);
  } else if (!m_refusal && blk < m_dev_blocks - m_ReservedBlkCnt) {
    if (!m_pFX41BBM) return 0;
    m_pFX41BBM->BlockNumTranslate(blk - f, phys);
    ffx_composite::MoveBack(phys, f);
    if (static_cast<u64>(blk) + 2 >= static_cast<u64>(RegionBlocks()) + f)
      ose::dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", blk, phys[0]);
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, "BlockNumTranslate() blk over range!");
  }
  return 0;
}

int BBMgr_Monahans_FX41_MIX::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                         ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  mode = DATA_MODE_COMMON;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 f = m_MonahansBlkCnt;
  const u64 map_from = static_cast<u64>(RegionBlocks()) + f - 2;
  if (blk < map_from || page != 0 || !m_pFX41BBM) {
    if (m_pMonahansBBM) m_pMonahansBBM->PageDataGet(blk, page, mode, data, info);
    return 0;
  }
  if (blk < m_dev_blocks - m_ReservedBlkCnt) {
    m_pFX41BBM->PageDataGet(blk - f, 0, mode, data, info);
    ffx_composite::MarkMapPages(data, m_mainarea_sz_bytes, m_page_sz_bytes, info);
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, "PageDataGet() block_num over range!");
  }
  return 0;
}

int BBMgr_Monahans_FX41_MIX::ReportBadBlock(u16 dut_mask, u32 blk) {
  int r = BadBlockMgr::ReportBadBlock(dut_mask, blk);
  if (r) return r;
  if (m_pMonahansBBM) r = m_pMonahansBBM->ReportBadBlock(dut_mask, blk);
  if (m_pFX41BBM && !m_refusal && blk >= m_MonahansBlkCnt && blk < m_dev_blocks - m_ReservedBlkCnt)
    r = m_pFX41BBM->ReportBadBlock(dut_mask, blk - m_MonahansBlkCnt);
  return r;
}

void BBMgr_Monahans_FX41_MIX::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_pMonahansBBM) m_pMonahansBBM->NewDevicesNotify();
  if (m_pFX41BBM) m_pFX41BBM->NewDevicesNotify();
}

int BBMgr_Monahans_FX41_MIX::CheckFrontReplacements() {
  const u32 top = m_dev_blocks - m_ReservedBlkCnt;
  u32 moved[MAX_SOCKET_NUM] = {0, 0, 0, 0};
  for (u32 b = 0; b < m_MonahansBlkCnt; ++b) {
    bool listed = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) listed |= IsListedBad(s, b);
    if (!listed) continue;
    u32 phys[4] = {b, b, b, b};
    m_pMonahansBBM->BlockNumTranslate(b, phys);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (IsListedBad(s, b) && phys[s] != b && phys[s] < top) ++moved[s];
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!moved[s]) continue;
    // The replacement lies in the FlashFX region, on blocks it uses.
    char line[96];
    FlashFXTooSmallText(line, sizeof line, ListedIn(s, 0, m_MonahansBlkCnt) + m_ReservedBlkCnt, s);
    if (FailSocket(s, line)) return 1;
  }
  return 0;
}

int BBMgr_Monahans_FX41_MIX::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  if (m_pMonahansBBM) {
    r = m_pMonahansBBM->BadBlocksReadNotify();
    if (r) return r;
    r = CheckFrontReplacements();
    if (r) return r;
  }
  if (m_pFX41BBM) r = m_pFX41BBM->BadBlocksReadNotify();
  return r;
}
