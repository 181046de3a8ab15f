#include "bbm/skip/BBMgr_Skip_MX31.h"

#include "bbm/controller/make_ecc_512byte.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip_MX31", 0x86, "..\\BBMgr_Skip_MX31", &BBMgr_Skip_MX31::Construct)

namespace {
const u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
// Units of a quarter raw page: 512 data bytes, three spare bytes, their codes.
constexpr u32 kUnits = 12;
constexpr u32 kDataCodeAt = 518;
constexpr u32 kSpareCodeAt = 521;
}  // namespace

BBMgr_Skip_MX31::~BBMgr_Skip_MX31() { ose::dbgprintf("BBMgr_Skip_MX31: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MX31::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MX31>(params); }

void BBMgr_Skip_MX31::AfterPlacement() {
  ImxBootSkip::AfterPlacement();
  u32 offset = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset) || offset != 1) return;
  if (m_mainarea_sz_bytes == 2048)
    m_bad_blk_mark_offset = 48;
  else
    SchemeRaise(bbm_err::kParameter, __LINE__, "Invalid setting for \"BB Marker Offset\"");
}

const char* BBMgr_Skip_MX31::OwnFile() const { return kSchemeFile; }

void BBMgr_Skip_MX31::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  // Eight raw pages per area, so that every served page comes from the image.
  m_layout.area_bytes = kBootPages * m_page_sz_bytes;
  for (u32 i = 0; i < m_dev_blocks; ++i)
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, i, i < ReserveStart() || i >= TopStart());
  m_flashapi_p->SectorSelectUpdate();
  if (!LoadBootStructure()) return;
  const u8* s = m_ws.Area(0);
  for (u32 k = 0; k < 4; ++k)
    if (s[k] != kSignature[k]) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  ReadEntries();
}

void BBMgr_Skip_MX31::PatchCodes(int, u8* copy) {
  const u32 unit = m_page_sz_bytes / 4;
  if (unit < kSpareCodeAt + 2) return;
  for (u32 u = 0; u < kUnits; ++u) {
    u8* p = copy + u * unit;
    const u32 data_code = static_cast<u32>(make_ecc_512byte(p));
    const u32 spare_code = static_cast<u32>(make_ecc_3byte(p + 512));
    p[kDataCodeAt] = static_cast<u8>(data_code);
    p[kDataCodeAt + 1] = static_cast<u8>(data_code >> 8);
    p[kDataCodeAt + 2] = static_cast<u8>(data_code >> 16);
    p[kSpareCodeAt] = static_cast<u8>(spare_code);
    p[kSpareCodeAt + 1] = static_cast<u8>(spare_code >> 8);
  }
}

int BBMgr_Skip_MX31::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (blk < TopStart() || page >= kBootPages) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_ws.Ready() ? Copy(i) + page * m_page_sz_bytes : nullptr;
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 0;
}
