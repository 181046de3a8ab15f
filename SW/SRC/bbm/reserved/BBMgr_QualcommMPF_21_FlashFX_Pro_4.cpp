#include "bbm/reserved/BBMgr_QualcommMPF_21_FlashFX_Pro_4.h"

#include <cstdio>

#include "bbm/reserved/FlashFXComposite.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm V2.1 FlashFXPro 4", 0x117, "..\\BBMgr_QualcommMPF_21_FlashFX_Pro_4",
                    &BBMgr_QualcommMPF_21_FX4::Construct)

namespace {
const char kStartRefused[] = "Parameter out of range: QMP Partition %d Start ";
}  // namespace

BBMgr_QualcommMPF_21_FX4::~BBMgr_QualcommMPF_21_FX4() {
  ose::dbgprintf("BBMgr_QualcommMPF_21_FX4: dtor\n");
  if (m_pQMP21BBM) m_pQMP21BBM->DeleteObj();
  if (m_pFX41BBM) m_pFX41BBM->DeleteObj();
}

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF_21_FX4>(params);
}

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* params, int id) {
  return ffx_composite::Build(params, id, kSchemeFile);
}

void BBMgr_QualcommMPF_21_FX4::Initialize() {
  ose::dbgprintf("BBMgr_QualcommMPF_21_FX4::Initialize () m_dev_word_size = #%dByte\n", m_dev_word_size);
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048)
    SchemeRaise(bbm_err::kParameter, __LINE__, "Only 2048 page devices supportted by this BBM now");
  u32 parts = 0;
  SFValueGetPrivate("QMP Max Partitions", &parts, __LINE__, kSchemeFile);
  char name[64];
  std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(parts) - 1);
  SFValueGetPrivate(name, &m_FXstartBlock, __LINE__, kSchemeFile);
  SFValueGetPrivate("QMP Data Offset", &m_data_offset, __LINE__, kSchemeFile);
  const u64 block_bytes = static_cast<u64>(m_pages_per_blk) * (m_page_size + m_spare_sz);
  m_data_offset_blocks = block_bytes ? static_cast<u32>(m_data_offset / block_bytes) : 0;
  char line[96];
  std::snprintf(line, sizeof line, "m_FXstartBlock= #%d \n", static_cast<int>(m_FXstartBlock));
  m_flashapi_p->EvtLogWrite(line);
  ose::dbgprintf("m_dev_blocks= %d\n", m_dev_blocks);
  // The FlashFX region must hold blocks on the device and in the image.
  m_refusal = nullptr;
  if (parts == 0 || m_FXstartBlock >= m_dev_blocks || m_FXstartBlock >= m_img_blocks) {
    std::snprintf(m_refusal_text, sizeof m_refusal_text, kStartRefused, static_cast<int>(parts) - 1);
    m_refusal = m_refusal_text;
    SchemeRaise(bbm_err::kParameter, __LINE__, m_refusal);
  }

  BB_SCHEME_PARAMS p = {m_dev_blocks, m_img_blocks, m_pages_per_blk, m_blk_bad_max, m_page_size,
                        m_spare_sz, m_flashapi_p, static_cast<unsigned char>(m_dev_word_bits), m_die_avail_start,
                        m_die_data_start, m_die_avail_end, m_die_data_end, m_whole_avail_size};
  if (!m_pQMP21BBM) m_pQMP21BBM = Construct(&p, 0x73);
  if (!m_pFX41BBM && !m_refusal) {
    p.dev_blocks = m_dev_blocks - m_FXstartBlock;
    p.img_blocks = m_img_blocks - m_FXstartBlock;
    m_pFX41BBM = Construct(&p, 0xD2);
  }
  if (m_pQMP21BBM) {
    m_pQMP21BBM->Initialize();
    m_pQMP21BBM->NewImageDataNotify();
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, "QualcommMPF V2.1 not contructed");
  }
  if (m_refusal) return;
  if (!m_pFX41BBM) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "FX41 not contructed");
    return;
  }
  // Identifier 0xD2 is built as a FlashFX model.
  ffx_composite::InitializeRegion(static_cast<FlashFXModel&>(*m_pFX41BBM), *this, m_FXstartBlock, m_dev_blocks);
  const u32 n = RegionBlocks();
  if (n < 2) return;
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_FXstartBlock + n - 2, true);
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_FXstartBlock + n - 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

u32 BBMgr_QualcommMPF_21_FX4::RegionBlocks() { return m_pFX41BBM && !m_refusal ? m_pFX41BBM->NumBlocksProgGet() : 0; }

bool BBMgr_QualcommMPF_21_FX4::IsMapBlock(u32 blk) {
  const u64 end = static_cast<u64>(m_FXstartBlock) + RegionBlocks();
  return RegionBlocks() >= 2 && blk + 2ull >= end && blk < end;
}

u32 BBMgr_QualcommMPF_21_FX4::NumBlocksProgGet() {
  if (m_refusal) return 0;
  u64 n = static_cast<u64>(m_FXstartBlock) + RegionBlocks();
  if (n > m_dev_blocks) n = m_dev_blocks;
  if (n > m_img_blocks) n = m_img_blocks;
  return static_cast<u32>(n);
}

int BBMgr_QualcommMPF_21_FX4::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
  const u32 f = m_FXstartBlock;
  const u64 g = m_data_offset_blocks;
  if (blk < f + g || m_refusal) {
    if (m_pQMP21BBM) m_pQMP21BBM->BlockNumTranslate(blk, phys);
    return 0;
  }
  if (blk >= m_dev_blocks) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "BlockNumTranslate() blk over range!");
    return 0;
  }
  if (!m_pFX41BBM) return 0;
  const bool map = IsMapBlock(blk);
  const u32 b = map ? blk : blk - static_cast<u32>(g);
  m_pFX41BBM->BlockNumTranslate(b - f, phys);
  ffx_composite::MoveBack(phys, f);
  if (map) ose::dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", blk, phys[0]);
  return 0;
}

int BBMgr_QualcommMPF_21_FX4::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                          ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  mode = DATA_MODE_COMMON;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (page != 0 || !IsMapBlock(blk)) {
    if (m_pQMP21BBM) m_pQMP21BBM->PageDataGet(blk, page, mode, data, info);
    return 0;
  }
  m_pFX41BBM->PageDataGet(blk - m_FXstartBlock, 0, mode, data, info);
  ffx_composite::MarkMapPages(data, m_mainarea_sz_bytes, m_page_sz_bytes, info);
  return 0;
}

int BBMgr_QualcommMPF_21_FX4::ReportBadBlock(u16 dut_mask, u32 blk) {
  int r = BadBlockMgr::ReportBadBlock(dut_mask, blk);
  if (r) return r;
  if (blk < m_FXstartBlock || m_refusal) {
    if (m_pQMP21BBM) r = m_pQMP21BBM->ReportBadBlock(dut_mask, blk);
  } else if (blk < m_dev_blocks && m_pFX41BBM) {
    r = m_pFX41BBM->ReportBadBlock(dut_mask, blk - m_FXstartBlock);
  }
  return r;
}

void BBMgr_QualcommMPF_21_FX4::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_pQMP21BBM) m_pQMP21BBM->NewDevicesNotify();
  if (m_pFX41BBM) m_pFX41BBM->NewDevicesNotify();
}

int BBMgr_QualcommMPF_21_FX4::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  if (m_pQMP21BBM) r = m_pQMP21BBM->BadBlocksReadNotify();
  if (r) return r;
  if (m_pFX41BBM) r = m_pFX41BBM->BadBlocksReadNotify();
  return r;
}
