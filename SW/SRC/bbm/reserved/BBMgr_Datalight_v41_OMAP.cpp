#include "bbm/reserved/BBMgr_Datalight_v41_OMAP.h"

#include <cstdio>

#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("FlashFX Pro 4.1 with OMAP", 0xD4, "..\\BBMgr_Datalight_v41_OMAP",
                    &BBMgrDatalight_v41_OMAP::Construct)

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP() { ose::dbgprintf("BBMgrDatalight_v41_OMAP Destruct()\n"); }

BadBlockMgr* BBMgrDatalight_v41_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgrDatalight_v41_OMAP>(params);
}

void BBMgrDatalight_v41_OMAP::AfterPlacement() {
  BBMgrDatalight_v3::AfterPlacement();
  m_file = kSchemeFile;
  ose::dbgprintf("BBMgrDatalight_v41_OMAP construct\n");
}

void BBMgrDatalight_v41_OMAP::Initialize() {
  ose::dbgprintf("BBMgrDatalight_v41_OMAP Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  m_OMAPECCBlkCnt = 4;
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("OMAP ECC Block Cnt", &v)) m_OMAPECCBlkCnt = v;
  m_ECCOffset = 2;
  const s64 limit = static_cast<s64>(m_spare_sz_bytes) - 3 * static_cast<s64>(m_mainarea_sz_bytes / 512);
  char line[112];
  if (m_flashapi_p->SFValueGet("ECC store from", &v)) {
    if (static_cast<s64>(v) < limit) {
      m_ECCOffset = static_cast<u16>(v);
    } else {
      std::snprintf(line, sizeof line, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                    static_cast<int>(v), static_cast<int>(limit - 1));
      m_flashapi_p->EvtLogWrite(line);
    }
  }
  std::snprintf(line, sizeof line, "OMAP ECC result store from #%d byte of spare area, 0 based.\n", m_ECCOffset);
  m_flashapi_p->EvtLogWrite(line);
}

int BBMgrDatalight_v41_OMAP::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                         ImagePageInfo& info) {
  const int r = BBMgrDatalight_v3::PageDataGet(blk, page, mode, data, info);
  // Only the two copies exist: a later block has had its error.
  if (blk < m_BMPStartBlk || page != 0 || blk - m_BMPStartBlk > 1) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* p = data[s];
    if (!p || m_spare_sz_bytes < 4) continue;
    BBMgr_SwapEndian(p, 0, nullptr, 0);
    p[m_mainarea_sz_bytes + 3] = 0x00;
    BBMgr_SwapEndian(p, 0, nullptr, 0);
  }
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_BMPBufSize);
  return r;
}

int BBMgrDatalight_v41_OMAP::QueryExpOnChipECCState(int blk) {
  return static_cast<u32>(blk) >= m_OMAPECCBlkCnt ? 0x0F : 0;
}
