/*
 * Places each logical block on the physical block of the same number and withholds its data on
 * sockets where that block is listed bad. Initialize allocates one map per DUT,
 * BadBlocksReadNotify fills the maps from the bad-block lists, and Dropped, BlockNumTranslate and
 * PageDataGet then read them. The maps therefore have to be refilled after the lists change and
 * before any page is requested.
 */
#include "bbm/BBMgr_None_IgnoreBB.h"

#include "bbm/BlockPlacementCheck.h"
#include "bbm/MarkOffsetRule.h"
#include "ose.h"

BBM_REGISTER_SCHEME("None_IgnoreBB", 0x111, "..\\BBMgr_None_IgnoreBB", &BBMgr_None_IgnoreBB::Construct)

namespace {
const char kNoMemory[] = "No Enough memory allocated";
}

BBMgr_None_IgnoreBB::~BBMgr_None_IgnoreBB() { ose::dbgprintf("BBMgr_None_IgnoreBB: dtor\n"); }

BadBlockMgr* BBMgr_None_IgnoreBB::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_None_IgnoreBB>(params);
}

void BBMgr_None_IgnoreBB::AfterPlacement() { ApplyMarkOffsetRule(*this, 48, kSchemeFile); }

void BBMgr_None_IgnoreBB::Initialize() {
  BadBlockMgr::Initialize();
  // A repeated Initialize keeps the maps it already has; their contents are rewritten by
  // BadBlocksReadNotify.
  for (auto& map : m_pBlockMap) {
    if (map) continue;
    if (!map.Alloc(m_flashapi_p, m_dev_blocks)) SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
  }
}

int BBMgr_None_IgnoreBB::BadBlocksReadNotify() {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u32* map = m_pBlockMap[i];
    // Without its map the socket cannot be placed.
    if (!map) {
      result |= FailSocket(i, kNoMemory);
      continue;
    }
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;
    for (u32 k = 0; k < ListedCount(i); ++k) {
      const u32 bad = ListedBlock(i, k);
      // Zero doubles as the bad marker: with block 3 listed the map starts 0, 1, 2, 0, 4. A listed
      // block 0 leaves its entry unchanged.
      if (bad < m_dev_blocks) map[bad] = 0;
    }
  }
  // Nonzero here means the host answered a fail report with false, and the placement check is then
  // skipped.
  if (result) return result;
  // A bad block is not replaced: its image data would be lost on that socket.
  return placement_check::WithheldData(*this, NumBlocksProgGet(), placement_check::Rules{.withheld = &Dropped, .data_lost = true});
}

bool BBMgr_None_IgnoreBB::Dropped(const BadBlockMgr& s, u32 blk, int dut) {
  const auto& m = static_cast<const BBMgr_None_IgnoreBB&>(s);
  // Block 0 is ruled out first because its entry is 0 by identity, which would otherwise read as
  // bad.
  return blk != 0 && (blk >= s.m_dev_blocks || !m.m_pBlockMap[dut] || m.m_pBlockMap[dut][blk] == 0);
}

int BBMgr_None_IgnoreBB::BlockNumTranslate(u32 blk, u32* phys) {
  // Past the device the answer stays the block itself (the engine addresses
  // no such block); without its map a socket has none.
  int result = blk >= m_dev_blocks;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (blk >= m_dev_blocks) {
      phys[i] = blk;
    } else if (m_pBlockMap[i]) {
      // A listed block gives 0 here without setting the result; PageDataGet is what holds back its
      // data.
      phys[i] = m_pBlockMap[i][blk];
    } else {
      phys[i] = kNoBlock;
      result = 1;
    }
  }
  return result;
}

u32 BBMgr_None_IgnoreBB::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
u32 BBMgr_None_IgnoreBB::NumBlocksReadGet() { return m_img_blocks; }

int BBMgr_None_IgnoreBB::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk == 0) return 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!Dropped(*this, blk, i)) continue;
    // The base call put one shared page in all slots, so clearing a single slot needs the per-DUT
    // mode.
    mode = DATA_MODE_PER_DUT;
    data[i] = nullptr;
    if (page == 0) ose::dbgprintf("   Drop Block %d, Skt %d\n", static_cast<int>(blk), 4 - i);
  }
  return 0;
}
