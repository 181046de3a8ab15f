/*
 * Adds markers and sector codes to the spare area of the FlashFX header pages that the base model
 * produces. Initialize settles where the codes go, and PageDataGet lets the base fill the page
 * before CompletePage finishes it for each socket. m_codes_fit links the two: while it is false,
 * CompletePage leaves the codes out.
 */
#include "bbm/reserved/BBMgr_Datalight_FlashFX_Tera.h"

#include <cstring>

#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Datalight FlashFX Tera", 0x107, "..\\BBMgr_Datalight_FlashFX_Tera",
                    &BBMgr_Datalight_FlashFX_Tera::Construct)

namespace {
const FlashFXHeaderVariant kTera = {.bad_per_1024 = 20, .header_from_end = 1, .upper_takes_header = true};
const unsigned char kMarker[4] = {0x42, 0x64, 0xD9, 0x12};
}  // namespace

BBMgr_Datalight_FlashFX_Tera::~BBMgr_Datalight_FlashFX_Tera() {
  ose::dbgprintf("BBMgr_Datalight_FlashFX_Tera: dtor\n");
}

BadBlockMgr* BBMgr_Datalight_FlashFX_Tera::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Datalight_FlashFX_Tera>(params);
}

void BBMgr_Datalight_FlashFX_Tera::AfterPlacement() { SetUp(kTera, kSchemeFile); }

void BBMgr_Datalight_FlashFX_Tera::Initialize() {
  FlashFXHeaderModel::Initialize();
  const u32 m = m_mainarea_sz_bytes;
  // Three bytes per 512 main bytes: a 2048-byte page has 12, which from the default offset 32 end
  // just before the marker at byte 44.
  const u64 codes = 3 * static_cast<u64>(m / 512);
  const bool has_default = m == 2048 || m == 512;
  m_ECCStoreFrom_Byte = m == 2048 ? 32 : m == 512 ? 8 : 0;
  m_codes_fit = has_default && m_ECCStoreFrom_Byte + codes <= m_spare_sz_bytes;
  u32 v = 0;
  if (!m_flashapi_p->SFValueGet("ECC store from", &v)) {
    // A missing setting is reported, but the default offset stays in force.
    SchemeRaise(bbm_err::kWorkSpace, __LINE__, "<<ECC store from>> missed, check Database !!!");
  } else if (v + codes > m_spare_sz_bytes) {
    // The codes would run past the spare area: the default stays.
    SchemeRaise(bbm_err::kWorkSpace, __LINE__, "Parameter out of range: ECC store from ");
  } else {
    // A setting that fits also enables the codes for page sizes without a default; with 64 spare
    // bytes and 12 code bytes, 52 is the highest offset.
    m_ECCStoreFrom_Byte = v;
    m_codes_fit = true;
  }
  ose::dbgprintf("m_ECCStoreFrom_Byte = %x\n", m_ECCStoreFrom_Byte);
}

void BBMgr_Datalight_FlashFX_Tera::CompletePage(unsigned char* page) {
  const u32 m = m_mainarea_sz_bytes;
  const u32 s = m_spare_sz_bytes;
  unsigned char* spare = page + m;
  // Markers and codes are put in between two exchanges, the second of which returns the page to
  // the order it arrived in.
  BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 0);
  if (m == 2048 && s >= 46) {
    spare[0] = 0xFF;
    spare[1] = 0x0F;
    std::memcpy(spare + 2, kMarker, 4);
    spare[44] = spare[45] = 0xC2;
  } else if (m == 512 && s >= 13) {
    std::memcpy(spare, kMarker, 4);
    spare[4] = 0x0F;
    spare[5] = 0xFF;
    spare[11] = spare[12] = 0xC2;
  }
  // Written after the markers, so the codes win where a configured offset overlaps them.
  if (m_codes_fit) PutSectorCodes(page, m_ECCStoreFrom_Byte);
  BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 0);
}

int BBMgr_Datalight_FlashFX_Tera::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                              ImagePageInfo& info) {
  const int r = FlashFXHeaderModel::PageDataGet(blk, page, mode, data, info);
  // Data pages and pseudo-window requests keep what the base model returned.
  if (!IsHeaderPage(blk, page) || pseudo_window::Is(info)) return r;
  if (m_mainarea_sz_bytes != 512 && m_mainarea_sz_bytes != 2048) SchemeRaise(bbm_err::kWorkSpace, __LINE__);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s]) CompletePage(data[s]);
  return r;
}
