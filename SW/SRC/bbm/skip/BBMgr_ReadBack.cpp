#include "bbm/skip/BBMgr_ReadBack.h"

#include <cstdio>

#include "bbm/BlockPlacementCheck.h"

#include "ose.h"

BBM_REGISTER_SCHEME("BBM_ReadBack", 0x8C, "..\\BBMgr_ReadBack", &BBMgr_ReadBack::Construct)

namespace {
const char kBang[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";  // 58
const char kLocation[] = "BBM RB: BB Mark Location";
}  // namespace

BBMgr_ReadBack::~BBMgr_ReadBack() {
  ose::dbgprintf("BBMgr_ReadBack: dtor\n");
}

BadBlockMgr* BBMgr_ReadBack::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ReadBack>(params); }

void BBMgr_ReadBack::Initialize() {
  char line[160];
  Log("BBMgr_ReadBack::Initialize()\n");
  std::snprintf(line, sizeof line, "\n%s\n", kBang);
  Log(line);
  Log("This BBM can only be used for 'Load Master' or 'Read Job'\n");
  Log("If you machine get dead while read or verify, Please ask Vantorel Algo Engineer\n");
  Log("wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
  Log("\nAnd, it's prefered to close the 'partial download' feature\n");
  std::snprintf(line, sizeof line, "%s\n\n", kBang);
  Log(line);

  BadBlockMgr::Initialize();
  m_read_bad_blocks = false;
  m_move_read_blocks = false;
  m_read_from = 0;
  m_read_total = m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks;
  m_no_special_mark = true;
  // A list of an earlier Initialize is given back: only a style set now builds one.
  m_pSpecialBBmark = nullptr;
  ReadSettings();

  const u32 last = m_read_from + m_read_total - 1;
  Log("\nAccording the default settings and/or the special feature settings, \n");
  Log("This BBM will work as below information: \n");
  if (m_read_bad_blocks) {
    Log("As enabled to read the bad block, Please pay attention to the below settings:\n");
    Log("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
    Log("___2nd, Verify may have errors because of the error-bits;\n\n");
  }
  std::snprintf(line, sizeof line,
                "Only blocks #%dth ~ #%dth of the chip will be read and other location of the image file is "
                "meaningless\n",
                static_cast<int>(m_read_from), static_cast<int>(last));
  Log(line);
  if (m_move_read_blocks)
    std::snprintf(line, sizeof line, "#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks of the image file.\n",
                  static_cast<int>(m_read_from), static_cast<int>(last), static_cast<int>(m_read_total - 1));
  else
    std::snprintf(line, sizeof line, "#%dth ~ #%dth blocks of the chip will located at the same location of the image file.\n",
                  static_cast<int>(m_read_from), static_cast<int>(last));
  Log(line);
  Log("\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

void BBMgr_ReadBack::ReadSettings() {
  FlashProgAPI* api = m_flashapi_p;
  u32 v = 0;
  if (api->SFValueGet("BBM RB: Read Bad Blocks", &v)) m_read_bad_blocks = v != 0;
  if (api->SFValueGet("BBM RB: Move Read Blocks", &v)) m_move_read_blocks = v != 0;
  if (api->SFValueGet("BBM RB: Read Chip Blocks From", &v)) {
    const u32 limit = m_move_read_blocks ? m_dev_blocks : m_read_total;
    m_read_from = v < limit ? v : 0;
  }
  const u64 from = m_read_from;
  if (api->SFValueGet("BBM RB: Total Read Blocks", &v)) {
    if (m_move_read_blocks) {
      m_read_total = (v != 0 && v <= m_img_blocks && from + v <= m_dev_blocks) ? v : m_dev_blocks - m_read_from;
      if (m_read_total > m_img_blocks) m_read_total = m_img_blocks;
    } else {
      m_read_total = (v != 0 && from + v <= m_read_total) ? v : m_read_total - m_read_from;
    }
  } else if (m_move_read_blocks && from + m_read_total > m_dev_blocks) {
    // Moved, the default total would read past the device end.
    m_read_total = m_dev_blocks - m_read_from;
  }
  if (api->SFValueGet("BBM RB: BB Mark Style", &v)) {
    m_no_special_mark = v == 0;
    if (v != 0) MarkListBuild(v);
  }
}

void BBMgr_ReadBack::MarkListBuild(u32 style) {
  u32 loc = 0;
  if (!m_flashapi_p->SFValueGet(kLocation, &loc)) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "'BBM RB: BB Mark Location' missed");
    return;
  }
  // The list ends inside the spare area: the end code needs the word after loc.
  if (m_spare_sz == 0 || loc >= m_spare_sz - 1) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "'BBM RB: BB Mark Location' has bad value");
    return;
  }
  const u32 len = m_spare_sz + 10;
  if (!m_pSpecialBBmark.Alloc(m_flashapi_p, len)) return;
  for (u32 k = 0; k < len; ++k)
    m_pSpecialBBmark[k] = k < loc ? u16{SPECIAL_BBMARK_SKIP} : (k == loc ? static_cast<u16>(style) : u16{SPECIAL_BBMARK_END});
  char line[96];
  std::snprintf(line, sizeof line, "BB mark located at #%dth of spare area, style is 0x%X\n", static_cast<int>(loc),
                static_cast<unsigned>(style));
  Log(line);
}

u32 BBMgr_ReadBack::NumBlocksProgGet() {
  if (m_move_read_blocks) return m_read_total;
  return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
}

u32 BBMgr_ReadBack::NumBlocksReadGet() { return NumBlocksProgGet(); }

// No socket fails for its bad blocks, but a block left out everywhere as bad
// somewhere must not take image data with it: a program job fails the sockets
// that would lack it.
int BBMgr_ReadBack::BadBlocksReadNotify() {
  return placement_check::WithheldData(*this, NumBlocksProgGet(), placement_check::Rules{.withheld = &LeftOutAsBad, .data_lost = true});
}

bool BBMgr_ReadBack::LeftOutAsBad(const BadBlockMgr& s, u32 blk, int) {
  const auto& m = static_cast<const BBMgr_ReadBack&>(s);
  if (m.m_read_bad_blocks) return false;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (s.IsListedBad(d, m.PhysBlock(blk))) return true;
  return false;
}


int BBMgr_ReadBack::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 p = PhysBlock(blk);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = p;
    if (!m_read_bad_blocks && IsListedBad(s, p))
      ose::dbgprintf("BlockNumTranslate Bad block at dut #%d, block #%d\n", s, static_cast<int>(blk));
  }
  return 0;
}

int BBMgr_ReadBack::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  const u32 rel = (blk * m_pages_per_blk + page) * m_page_sz_bytes - info.beg_offset;
  const uintptr_t beg = reinterpret_cast<uintptr_t>(info.beg_data_p);
  const uintptr_t end = reinterpret_cast<uintptr_t>(info.end_data_p);
  const bool inside = info.beg_data_p && end >= beg && m_page_sz_bytes > 0 && u64{rel} + m_page_sz_bytes - 1 <= end - beg;
  // No page outside the host's window is handed out: the read would land there.
  data = inside ? info.beg_data_p + rel : nullptr;
  if (!inside) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  const bool over = m_move_read_blocks ? blk >= m_read_total
                                       : (blk < m_read_from || u64{blk} >= u64{m_read_from} + m_read_total);
  if (over) {
    data = nullptr;
    if (page == 0)
      ose::dbgprintf("PageDataGetRead Block #%d over range %s\n", static_cast<int>(blk), m_move_read_blocks ? "B" : "A");
    return 0;
  }
  if (!data || m_read_bad_blocks) return 0;
  const u32 p = PhysBlock(blk);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!IsListedBad(s, p)) continue;
    data = nullptr;
    if (page == 0)
      ose::dbgprintf("PageDataGetRead Bad block at dut #%d, block #%d\n", s, static_cast<int>(blk));
    break;
  }
  return 0;
}

int BBMgr_ReadBack::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  unsigned char* p = nullptr;
  PageDataGetRead(blk, page, p, info);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
  return 0;
}
