#include "bbm/reserved/BBMgr_WX_HIFFS.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ByteOrder.h"
#include "bbm/reserved/HiffsMapSector.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("MTK_MTD_MP", 0xD6, "..\\BBMgr_WX_HIFFS", &BBMgr_WX_HIFFS::Construct)

using namespace AlgorithmTypes;

namespace {
const char kTooMany[] = "Too many bad block allowed";
const char kShortImage[] = "Parameter out of range: image blocks ";
const char kNoMemory[] = "Unable to allocate map page memory";
}  // namespace

BadBlockMgr* BBMgr_WX_HIFFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_WX_HIFFS>(params); }

void BBMgr_WX_HIFFS::AfterPlacement() {
  BadBlockMgr::AfterPlacement();
  ose::dbgprintf("BBMgr_WX_HIFFS: ctor\n");
}

BBMgr_WX_HIFFS::~BBMgr_WX_HIFFS() { ose::dbgprintf("BBMgr_WX_HIFFS: dtor\n"); }

void BBMgr_WX_HIFFS::Initialize() {
  m_refusal = nullptr;
  BadBlockMgr::Initialize();
  ose::dbgprintf("BBMgr_WX_HIFFS::Initialize()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (HostMem<u8>* p : {&m_pMapPage1[s], &m_pMapPage2[s]}) {
      if (!*p) p->Alloc(m_flashapi_p, m_page_sz_bytes);
      if (*p)
        std::memset(*p, 0xFF, m_page_sz_bytes);
      else if (!m_refusal)
        m_refusal = kNoMemory;
    }
  if (m_refusal) SchemeRaise(bbm_err::kParameter, __LINE__, m_refusal);
  // More than 118 would put entries on the sector's zero bytes or past it.
  if (m_blk_bad_max > kMaxBad) {
    char line[112];
    std::snprintf(line, sizeof line,
                  "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                  static_cast<int>(m_blk_bad_max));
    m_flashapi_p->EvtLogWrite(line);
    SchemeRaise(bbm_err::kParameter, __LINE__, kTooMany);
    if (!m_refusal) m_refusal = kTooMany;
  }
  const u32 n = NumBlocksProgGet();
  if (u64{n} < u64{m_blk_bad_max} + 2) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kShortImage);
    if (!m_refusal) m_refusal = kShortImage;
  }
  if (m_refusal) return;

  m_MapImgBlk1 = n - m_blk_bad_max - 1;
  m_MapImgBlk2 = n - m_blk_bad_max - 2;
  char line[192];
  std::snprintf(line, sizeof line,
                "The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be "
                "empty in your data file\n",
                static_cast<int>(m_MapImgBlk1), static_cast<int>(m_MapImgBlk2));
  m_flashapi_p->EvtLogWrite(line);
  m_AreaStart = m_dev_blocks - m_blk_bad_max - 2;
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_MapImgBlk1, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_MapImgBlk2, true);
  // The image's reserved blocks above the map blocks would land on
  // replacement blocks: only the map blocks are programmed there.
  for (u32 b = m_MapImgBlk1 + 1; b < n; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
}

int BBMgr_WX_HIFFS::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ListedReplacement(s, blk, blk);
  if (m_refusal) return 0;
  if (blk == m_MapImgBlk1) std::memcpy(phys, m_Map_PhyBlk_1, sizeof m_Map_PhyBlk_1);
  if (blk == m_MapImgBlk2) std::memcpy(phys, m_Map_PhyBlk_2, sizeof m_Map_PhyBlk_2);
  return 0;
}

int BBMgr_WX_HIFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_refusal || page != 0 || (blk != m_MapImgBlk1 && blk != m_MapImgBlk2)) return r;
  HostMem<u8>(&pages)[4] = blk == m_MapImgBlk1 ? m_pMapPage1 : m_pMapPage2;
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = pages[s];
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, pages, m_page_sz_bytes);
  return r;
}

bool BBMgr_WX_HIFFS::BuildSectors(int s) {
  const u32 a = m_AreaStart;
  const u32 area = m_blk_bad_max + 2;
  u32 entries[hiffs::kEntries];
  for (u32 e = 0; e < area; ++e) entries[e] = hiffs::kFree;
  entries[m_Map_PhyBlk_1[s] - a] = hiffs::kMapBlock;
  entries[m_Map_PhyBlk_2[s] - a] = hiffs::kMapBlock;
  bool fits = true;
  u32 candidate = m_dev_blocks - 1;
  for (u32 k = 0; k < ListedCount(s); ++k) {
    BadBlkTable& e = m_bad_blk_table[s][k];
    e.replace_blk = e.bad_blk;
    if (e.bad_blk >= a) {
      if (e.bad_blk < m_dev_blocks) entries[e.bad_blk - a] = hiffs::kBad;
    } else if (fits) {
      if (k > 0) candidate = m_bad_blk_table[s][k - 1].replace_blk - 1;
      candidate = hiffs::SkipListedDown(*this, s, candidate);
      // A candidate below the area or on a map block would overwrite what the
      // file system needs.
      if (candidate < a || candidate >= m_dev_blocks || candidate == m_Map_PhyBlk_1[s] ||
          candidate == m_Map_PhyBlk_2[s]) {
        fits = false;
        continue;
      }
      e.replace_blk = candidate;
      entries[candidate - a] = e.bad_blk & 0x00FFFFFF;
    }
  }
  hiffs::WriteSector(m_pMapPage2[s], 1, 0, entries, area);
  std::memcpy(m_pMapPage1[s], m_pMapPage2[s], hiffs::kSectorBytes);
  bo::PutLE32(m_pMapPage1[s] + 4, 0);
  bo::PutLE32(m_pMapPage1[s] + hiffs::kChecksumAt, hiffs::Checksum(m_pMapPage1[s]));
  return fits;
}

int BBMgr_WX_HIFFS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  const u32 a = m_AreaStart;
  BlockNumTranslate_Skip(a + 1, m_Map_PhyBlk_1, a);
  BlockNumTranslate_Skip(a, m_Map_PhyBlk_2, a);
  ose::dbgprintf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_1[0], m_Map_PhyBlk_1[1],
                 m_Map_PhyBlk_1[2], m_Map_PhyBlk_1[3]);
  ose::dbgprintf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_2[0], m_Map_PhyBlk_2[1],
                 m_Map_PhyBlk_2[2], m_Map_PhyBlk_2[3]);
  int gone = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Map blocks past the device: more listed blocks than the area holds.
    if (m_Map_PhyBlk_1[s] >= m_dev_blocks || m_Map_PhyBlk_2[s] >= m_dev_blocks || !BuildSectors(s)) {
      char msg[80];
      std::snprintf(msg, sizeof msg, "Reserved area too small for the replacements on DUT%d\n", s + 1);
      gone |= FailSocket(s, msg);
    }
  }
  return gone;
}
