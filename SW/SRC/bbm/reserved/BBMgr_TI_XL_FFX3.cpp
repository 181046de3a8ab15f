#include "bbm/reserved/BBMgr_TI_XL_FFX3.h"

#include <cstdio>

#include "bbm/reserved/FlashFXMapWalk.h"
#include "bbm/reserved/FlashFXParity.h"
#include "ose.h"

BBM_REGISTER_SCHEME("TI X-Loader and FFX3.0", 0x8D, "..\\BBMgr_TI_XL_FFX3", &BBMgr_TI_XL_FFX3::Construct)

namespace {

const char kOrder[] = "Image 1 followed by 2 then File System";
const char kNoMemory[] = "Malloc is not successful.";

// The file-system block number of the bad block, odd parity at bit 31.
u32 TiReplacement(u32 bad, u32 fs_start) {
  u32 v = bad - fs_start;
  ffx::InsertParityBit(v, ffx::kOddParity, 31, kSchemeFile);
  return v;
}

}  // namespace

BBMgr_TI_XL_FFX3::~BBMgr_TI_XL_FFX3() { ose::dbgprintf("BBMgr_TI_XL_FFX3: dtor\n"); }

BadBlockMgr* BBMgr_TI_XL_FFX3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_TI_XL_FFX3>(params); }

void BBMgr_TI_XL_FFX3::AfterPlacement() {
  FlashFXModel::AfterPlacement();
  m_file = kSchemeFile;
}

void BBMgr_TI_XL_FFX3::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  m_Image1Start = 0;
  m_Image2Start = 53;
  m_FSStart = 165;
  m_Image1Size = 52;
  m_Image2Size = 56;
  m_flashapi_p->SFValueGet("TI Parition: 1st Image Start Block", &m_Image1Start);
  m_flashapi_p->SFValueGet("TI Partition: 2nd Image Start Block", &m_Image2Start);
  m_flashapi_p->SFValueGet("TI Partition: FS Image Start Block", &m_FSStart);
  m_flashapi_p->SFValueGet("TI Partition: 1st Image Code Size (blocks)", &m_Image1Size);
  m_flashapi_p->SFValueGet("TI Partition: 2nd Image Code Size (blocks)", &m_Image2Size);
  char line[64];
  std::snprintf(line, sizeof line, "1st ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_Image1Start),
                static_cast<int>(m_Image1Size));
  m_flashapi_p->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "2nd ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_Image2Start),
                static_cast<int>(m_Image2Size));
  m_flashapi_p->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "FFX ptn, start at blk #%d\n", static_cast<int>(m_FSStart));
  m_flashapi_p->EvtLogWrite(line);

  // Each image must fit before the next area, and the file system must start
  // below the reserved area.
  const u64 s1 = m_Image1Start, s2 = m_Image2Start, f = m_FSStart;
  const bool ordered = s1 < s2 && s2 < f && s1 + m_Image1Size <= s2 && s2 + m_Image2Size <= f &&
                       m_blk_bad_max < m_dev_blocks && f < m_dev_blocks - m_blk_bad_max;
  m_Image1Slack = m_Image2Slack = 0;
  if (ordered) {
    m_Image1Slack = m_Image2Start - m_Image1Start - m_Image1Size;
    m_Image2Slack = m_FSStart - m_Image2Start - m_Image2Size;
  } else {
    Refuse(kOrder);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s]) continue;
    if (!m_dwBlockMap[s].Alloc(m_flashapi_p, m_dev_blocks)) {
      Refuse(kNoMemory);
      continue;
    }
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = kNoBlock;
  }
  if (ordered) {
    for (u32 b = m_Image1Start + m_Image1Size; b < m_Image2Start; ++b)
      m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
    for (u32 b = m_Image2Start + m_Image2Size; b < m_FSStart; ++b)
      m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  }
  for (u32& c : m_bad_blk_cnt) c = 0;
  // The map blocks follow the file system's image blocks.
  SetUpMapArea(ordered ? m_FSStart : 1);
  if (!ordered) m_map_blocks_ok = false;
}

int BBMgr_TI_XL_FFX3::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk >= m_FSStart) return FlashFXModel::BlockNumTranslate(blk, phys);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = m_dwBlockMap[s] && blk < m_dev_blocks ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

int BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Image 1 absorbs the bad blocks below image 2, image 2 those up to the
    // file system.
    const u32 j = ListedIn(s, 0, m_Image2Start);
    const u32 i = ListedIn(s, m_Image2Start, m_FSStart);
    const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(s + 1)));
    char line[128];
    const char* fmt = "There are too many bad blocks in %s on the device need:%d blocks of padding on DUT%d";
    if (j > m_Image1Slack) {
      std::snprintf(line, sizeof line, fmt, "Image 1", static_cast<int>(j), skt);
      result |= FailSocket(s, line);
    } else if (i > m_Image2Slack) {
      std::snprintf(line, sizeof line, fmt, "Image 2", static_cast<int>(i), skt);
      result |= FailSocket(s, line);
    }
  }
  if (result) return result;
  if (MapBlocks()) return 1;
  return BMPBufferGenerate() ? 1 : 0;
}

bool BBMgr_TI_XL_FFX3::MapBlocks() {
  bool none_left = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    // Blocks [from, from + count) onto the good blocks counted from `at`.
    const auto place = [&](u32 from, u32 count, u32 at) {
      for (u32 b = from; b < from + count; ++b) {
        while (at < m_dev_blocks && IsListedBad(s, at)) ++at;
        map[b] = at < m_dev_blocks ? at : kNoBlock;
        if (at < m_dev_blocks) ++at;
      }
    };
    const auto slack = [&](u32 from, u32 to) {
      for (u32 b = from; b < to; ++b) map[b] = 0;
    };
    place(0, m_Image1Start, 0);
    place(m_Image1Start, m_Image1Size, m_Image1Start);
    slack(m_Image1Start + m_Image1Size, m_Image2Start);
    place(m_Image2Start, m_Image2Size, m_Image2Start);
    slack(m_Image2Start + m_Image2Size, m_FSStart);
    // The blocks below image 1 must not run into it.
    if (m_Image1Start > 0 && map[m_Image1Start - 1] >= m_Image1Start) {
      char line[128];
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in Image 1 on the device need:%d blocks of padding on DUT%d",
                    static_cast<int>(ListedIn(s, 0, m_Image1Start)),
                    static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      none_left |= FailSocket(s, line) != 0;
    }
  }
  return none_left;
}

bool BBMgr_TI_XL_FFX3::BMPBufferGenerate() {
  const u32 entries = ffx_map::MapEntries(m_mainarea_sz_bytes);
  HostMem<u32> map;
  if (!entries || !map.Alloc(m_flashapi_p, entries)) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
    return RefuseAllSockets(kNoMemory) != 0;
  }
  // The file system's own reserve Q and its blocks before it.
  const u32 fs_blocks = m_dev_blocks - m_FSStart;
  const u32 q = static_cast<u32>(3ull * fs_blocks / 128);
  ffx_map::Header h{fs_blocks - q, static_cast<u16>(m_page_size * m_pages_per_blk), static_cast<u16>(q)};
  InsertParityBit(h.reserved_start, ffx::kOddParity, 31);
  InsertParityBit(h.block_size, ffx::kOddParity, 15);
  InsertParityBit(h.reserved_count, ffx::kOddParity, 15);
  bool none_left = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    ResetSocket(s);
    const u32 lower = ffx_map::MarvellWalk(*this, s, map, entries, m_FSStart, &TiReplacement);
    m_BMPPhysBlk[s] = lower;
    none_left |= CheckCount(s, ListedCount(s));
    none_left |= CheckPair(s, map, entries, lower + 1);
    WriteCopies(s, map, entries, h);
  }
  return none_left;
}
