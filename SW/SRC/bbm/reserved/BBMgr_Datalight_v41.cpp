#include "bbm/reserved/BBMgr_Datalight_v41.h"

#include <cstdio>
#include <initializer_list>

#include "bbm/reserved/DclEccGenerate.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Datalight FlashFX Pro 4.1", 0xD2, "..\\BBMgr_Datalight_v41", &BBMgrDatalight_v41::Construct)

BBMgrDatalight_v41::~BBMgrDatalight_v41() { ose::dbgprintf("BBMgrDatalight_v41 Destruct()\n"); }

BadBlockMgr* BBMgrDatalight_v41::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrDatalight_v41>(params); }

void BBMgrDatalight_v41::AfterPlacement() {
  BBMgrDatalight_v3::AfterPlacement();
  m_file = kSchemeFile;
  ose::dbgprintf("BBMgrDatalight_v41 construct\n");
}

void BBMgrDatalight_v41::Initialize() {
  ose::dbgprintf("BBMgrDatalight_v41 Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  const u32 s = m_spare_sz_bytes;
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("ECC1 store from", &v) && s >= 3 && v <= s - 3) m_ECC1Offset = static_cast<u16>(v);
  if (m_flashapi_p->SFValueGet("ECC2 store from", &v)) {
    if (s >= 3 && v <= s - 3) m_ECC2Offset = static_cast<u16>(v);
    m_BlkStatusPos = static_cast<u16>(m_ECC2Offset - 1);
  }
  if (m_flashapi_p->SFValueGet("Hardware ECC", &v) && v == 1) {
    m_bHwECC = true;
    m_BlkStatusPos = 3;
  }
  if (m_flashapi_p->SFValueGet("Block Status Position", &v)) m_BlkStatusPos = static_cast<u16>(v);
  if (m_flashapi_p->SFValueGet("FlashFX: Header ECC", &v) && v == 0) m_bHeaderECC = false;

  char line[112];
  if (m_bHwECC)
    std::snprintf(line, sizeof line, "HW ECC will be used for the header.");
  else
    std::snprintf(line, sizeof line, "Two copies of ECC result stored from #%d and #%d of spare area, 0 based.",
                  m_ECC1Offset, m_ECC2Offset);
  m_flashapi_p->EvtLogWrite(line);
  if (m_BlkStatusPos < s) {
    std::snprintf(line, sizeof line,
                  "Block Status is stored at #%dth byte of spare area, 0 based. will be updated", m_BlkStatusPos);
    m_flashapi_p->EvtLogWrite(line);
  }
}

void BBMgrDatalight_v41::CompletePage(unsigned char* page) {
  const u32 m = m_mainarea_sz_bytes;
  const u32 s = m_spare_sz_bytes;
  if (m_BlkStatusPos < s) page[m + m_BlkStatusPos] = 0x0F;
  if (m_bHwECC) return;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  const u32 apart = m_ECC1Offset > m_ECC2Offset ? m_ECC1Offset - m_ECC2Offset : m_ECC2Offset - m_ECC1Offset;
  for (u32 j = 0; 512 * (j + 1) <= m; ++j) {
    // The next code would run into the other copy.
    if (3 * j + 3 > apart) break;
    unsigned char code[3];
    ffx::DclEccBytes(::DclEccGenerate(page + 512 * j, 512), code);
    for (const u32 at : {static_cast<u32>(m_ECC1Offset) + 3 * j, static_cast<u32>(m_ECC2Offset) + 3 * j})
      if (s >= 3 && at <= s - 3)
        for (u32 b = 0; b < 3; ++b) page[m + at + b] = code[b];
  }
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

int BBMgrDatalight_v41::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  const int r = BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, info);
  // Image pages, the erased pages of the map blocks and a copy past the second
  // (its error raised) are served as they stand.
  if (blk < m_BMPStartBlk || page != 0 || blk - m_BMPStartBlk > 1) return r;
  if (m_bHeaderECC)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (data[s]) CompletePage(data[s]);
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_BMPBufSize);
  return r;
}
