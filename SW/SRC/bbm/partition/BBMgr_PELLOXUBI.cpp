#include "bbm/partition/BBMgr_PELLOXUBI.h"

#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "bbm/partition/UbiEcHeader.h"
#include "ose.h"

BBM_REGISTER_SCHEME("PELLOX UBI Style", 0xFA, "..\\BBMgr_PELLOX_UBI", &BBMgr_PELLOXUBI::Construct)

const UbiPartitionScheme::Variant BBMgr_PELLOXUBI::kVariant = {.class_name = "BBMgr_PELLOXUBI",
                                                               .file = kSchemeFile,
                                                               .blank_state_trace = false,
                                                               .endpart_skips = true,
                                                               .notify_trace = false};

// The sector code: 7 bytes at 9..15 of each sector's 16-byte spare slice.
const chunk_layout::ChunkLayout BBMgr_PELLOXUBI::kChunks = {
    .chunk_bytes = 512, .parity_offset = 9, .parity_stride = 16, .parity_bytes = 7, .encode = &BrcmSectorParity};

BBMgr_PELLOXUBI::~BBMgr_PELLOXUBI() { ose::dbgprintf("BBMgr_PELLOXUBI: dtor\n"); }

BadBlockMgr* BBMgr_PELLOXUBI::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_PELLOXUBI>(params); }

void BBMgr_PELLOXUBI::Initialize() {
  chunk_layout::Check(kChunks, *this, kSchemeFile);
  UbiPartitionScheme::Initialize();
}

bool BBMgr_PELLOXUBI::LoadHeaderPage(u32 p, unsigned char* page) {
  unsigned char seq[4];
  if (!ReadImageSequence(p, seq)) return false;
  // UBI wants its header offsets aligned to the page: one and two main pages.
  ubi::BuildEcHeader(page, ubi::WordOrder::kWordsReversed, m_mainarea_sz_bytes, 2 * m_mainarea_sz_bytes, seq);
  chunk_layout::FillPage(kChunks, page, m_mainarea_sz_bytes, m_spare_sz_bytes);
  if (m_dev_word_size == 2) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
  return true;
}
