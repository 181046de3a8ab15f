#include "bbm/reserved/BBMgr_Datalight_v33_BCM5892.h"

#include <cstdio>
#include <cstring>

#include "bbm/reserved/NANDCalcSwEcc.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("FlashFX Pro 3.3 with BCM5892", 0xD0, "..\\BBMgr_Datalight_v33_BCM5892",
                    &BBMgrDatalight_v33_BCM5892::Construct)

namespace {
const unsigned char kMarker[4] = {0x42, 0x64, 0xD9, 0x12};
}  // namespace

BBMgrDatalight_v33_BCM5892::~BBMgrDatalight_v33_BCM5892() {
  ose::dbgprintf("BBMgrDatalight_v33_BCM5892 Destruct()\n");
}

BadBlockMgr* BBMgrDatalight_v33_BCM5892::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgrDatalight_v33_BCM5892>(params);
}

void BBMgrDatalight_v33_BCM5892::AfterPlacement() {
  BBMgrDatalight_v33::AfterPlacement();
  m_file = kSchemeFile;
  ose::dbgprintf("BBMgrDatalight_v33_BCM5892 construct\n");
}

void BBMgrDatalight_v33_BCM5892::Initialize() {
  ose::dbgprintf("BBMgrDatalight_v33_BCM5892 Initialize()\n");
  BBMgrDatalight_v33::Initialize();
  const u32 m = m_mainarea_sz_bytes;
  const u32 s = m_spare_sz_bytes;
  m_ECCOffset = m == 512 ? 8 : 32;
  u32 v = 0;
  // The sector codes and the two bytes of the spare code must fit.
  const u64 room = 3 * static_cast<u64>(m / 512) + 2;
  char line[112];
  if (m_flashapi_p->SFValueGet("ECC store from", &v)) {
    if (v + room <= s) {
      m_ECCOffset = static_cast<u16>(v);
    } else {
      std::snprintf(line, sizeof line, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                    static_cast<int>(v), static_cast<int>(static_cast<s64>(s) - static_cast<s64>(room)));
      m_flashapi_p->EvtLogWrite(line);
    }
  }
  std::snprintf(line, sizeof line, "ECC result store from #%d byte of spare area, 0 based.\n", m_ECCOffset);
  m_flashapi_p->EvtLogWrite(line);
}

void BBMgrDatalight_v33_BCM5892::CompletePage(unsigned char* page) {
  const u32 m = m_mainarea_sz_bytes;
  const u32 s = m_spare_sz_bytes;
  unsigned char* spare = page + m;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  u32 lead = 32;
  if (m == 512 && s >= 5) {
    std::memcpy(spare, kMarker, 4);
    spare[4] = 0x0F;
    lead = 8;
  } else if (m == 2048 && s >= 6) {
    spare[1] = 0x0F;
    std::memcpy(spare + 2, kMarker, 4);
  }
  PutSectorCodes(page, m_ECCOffset);
  // The code over the leading spare bytes, in the next two bytes.
  const u64 at = static_cast<u64>(m_ECCOffset) + 3 * (m / 512);
  if (at + 2 <= s) {
    unsigned char buf[528];
    std::memset(buf, 0xFF, sizeof buf);
    std::memcpy(buf, spare, lead < s ? lead : s);
    unsigned char c[3];
    ffx::SwEccBytes(NANDCalcSwEcc(buf, 512), c);
    spare[at] = c[0];
    spare[at + 1] = static_cast<unsigned char>((c[1] >> 4) | ((c[2] & 0x0F) << 4));
  }
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

int BBMgrDatalight_v33_BCM5892::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  const int r = BBMgrDatalight_v33::PageDataGet(blk, page, mode, data, info);
  // The second look of the streaming path serves the pages already completed.
  if (!IsHeaderPage(blk, page) || pseudo_window::Is(info)) return r;
  if (m_mainarea_sz_bytes != 512 && m_mainarea_sz_bytes != 2048)
    SchemeRaise(bbm_err::kParameter, __LINE__, "Page size note supported yet!");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s]) CompletePage(data[s]);
  return r;
}

int BBMgrDatalight_v33_BCM5892::BadBlocksReadNotify() { return BBMgrDatalight_v33::BadBlocksReadNotify(); }
