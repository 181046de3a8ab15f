/*
 * Places an image made of a code region and a file-system region, the second starting at a fixed
 * device block whatever bad blocks lie before it. Initialize reads the settings, derives the
 * padding and allocates the socket maps. CheckPaddingAndMap tests each DUT's bad blocks against
 * that padding and, if none fails, has MapBlocks fill the maps that BlockNumTranslate reads.
 * Refused settings are kept in m_refusal for RefuseLayout to report.
 */
#include "bbm/partition/EfsLayout.h"

#include <algorithm>
#include <cstdio>

#include "bbm/SocketMaps.h"

using namespace AlgorithmTypes;

namespace {
const char kCodeSizeRefused[] = "Parameter out of range: EFS: Boot/Code Partition Size ";
}  // namespace

void EfsLayout::Initialize() {
  BadBlockMgr::Initialize();
  m_flashapi_p->SFValueGet(m_spec_func_efs_device_start, &m_dwEfsDeviceStart);
  m_flashapi_p->SFValueGet(m_spec_func_efs_image_start, &m_dwEfsImageStart);
  m_flashapi_p->SFValueGet(m_spec_func_efs_code_size, &m_dwEfsCodeSize);
  // Padding and refusal are reset so that a repeated Initialize does not carry over an earlier
  // result.
  m_dwEfsPadding = 0;
  m_refusal.Clear();
  if (m_dwEfsImageStart > m_dwEfsDeviceStart)
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, "Device FS start is less than the Image FS start.");
  if (m_dwEfsCodeSize > m_dwEfsDeviceStart) {
    // The code walk would run into the file-system region.
    m_refusal.Raise(File(), __LINE__, kCodeSizeRefused);
  } else if (m_dwEfsImageStart <= m_dwEfsDeviceStart) {
    // A device start of 20 and a code size of 16 leave 4 blocks to absorb bad ones.
    m_dwEfsPadding = m_dwEfsDeviceStart - m_dwEfsCodeSize;
  }
  // A socket without its map would get none of the image.
  if (!socket_maps::Allocate(m_dwBlockMap, m_flashapi_p, m_dev_blocks, File()))
    m_refusal.Note("No Enough memory allocated");
  // Only blocks the engine can program are deselected.
  for (u32 i = m_dwEfsCodeSize; i < m_dwEfsImageStart && i < m_dev_blocks; ++i)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, i, false);
}

u32 EfsLayout::NumBlocksProgGet() {
  const u32 plain = PlainSkipBlocks();
  // Without a forward shift, or when the image ends before its file system, the plain count holds.
  if (m_dwEfsDeviceStart <= m_dwEfsImageStart || plain <= m_dwEfsImageStart) return plain;
  const u32 shift = m_dwEfsDeviceStart - m_dwEfsImageStart;
  const u32 room = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  const u32 end = room > shift ? room - shift : 0;
  // Image start 10, device start 14, 100 device blocks and a bad-block maximum of 10 give room 90
  // and end 86, so a plain count of 95 becomes 86. The second term keeps the blocks before the
  // file system when end falls below them.
  return std::max(std::min(plain, end), std::min(plain, m_dwEfsImageStart));
}

int EfsLayout::RefuseLayout() { return RefuseAllSockets(m_refusal.Text()); }

int EfsLayout::CheckPaddingAndMap(bool start_must_be_good) {
  int r = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const int label = static_cast<int>(SocketNumChange(static_cast<u32>(d + 1)));
    char msg[160];
    // This test comes first, so a bad start block gets its own message even when the padding is
    // exceeded too.
    if (start_must_be_good && IsListedBad(d, m_dwEfsDeviceStart)) {
      std::snprintf(msg, sizeof msg, "Device FS Start block is bad on DUT %d.", label);
    } else if (ListedIn(d, 0, u64{m_dwEfsDeviceStart} + 1) > m_dwEfsPadding) {
      std::snprintf(msg, sizeof msg,
                    "There are too many bad blocks before the FS start on the device need:%d blocks of padding on "
                    "DUT%d \n",
                    static_cast<int>(m_dwEfsPadding), label);
    } else {
      continue;
    }
    r |= FailSocket(d, msg);
  }
  // One failing socket stops the mapping for all of them, and their maps stay as they were.
  if (r == 0) MapBlocks();
  return r;
}

// Gap blocks get no device block; the position and list index passed by reference are left
// unchanged.
void EfsLayout::MapGap(int dut, u32 from, u32 to, u64&, u32&) {
  for (u32 b = from; b < to; ++b) m_dwBlockMap[dut][b] = kNoBlock;
}

void EfsLayout::MapBlocks() {
  const u32 n = NumBlocksProgGet() < m_dev_blocks ? NumBlocksProgGet() : m_dev_blocks;
  const u32 code_end = m_dwEfsCodeSize < n ? m_dwEfsCodeSize : n;
  const u32 gap_end = m_dwEfsImageStart < n ? m_dwEfsImageStart : n;
  // Starting from the larger value keeps code blocks from being mapped a second time when the code
  // size exceeds the image start.
  const u32 region = m_dwEfsCodeSize > m_dwEfsImageStart ? m_dwEfsCodeSize : m_dwEfsImageStart;
  // A position that has run past the device becomes kNoBlock.
  const auto at = [&](u64 c) { return c < m_dev_blocks ? static_cast<u32>(c) : kNoBlock; };
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u32* map = m_dwBlockMap[d];
    if (!map) continue;
    const u32 cnt = ListedCount(d);
    u32 m = 0;
    u64 c = 0;
    // Code partition: image block b on the (b + 1)-th good block.
    for (u32 b = 0; b < code_end; ++b, ++c) {
      while (m < cnt && ListedBlock(d, m) == c) ++c, ++m;
      // With device block 1 listed, image blocks 0, 1 and 2 go to 0, 2 and 3. The walk relies on
      // an ascending list.
      map[b] = at(c);
    }
    MapGap(d, code_end, gap_end, c, m);
    // File-system region from its device block on, over the good blocks.
    c = m_dwEfsDeviceStart;
    // The first inner loop drops listed blocks before the region, which the code walk may have
    // left unread. With device start 20, region 16 and block 21 bad, image blocks 16, 17 and 18 go
    // to 20, 22 and 23.
    for (u32 b = region; b < n; ++b, ++c) {
      while (m < cnt && ListedBlock(d, m) < c) ++m;
      while (m < cnt && ListedBlock(d, m) == c) ++c, ++m;
      map[b] = at(c);
    }
  }
}

int EfsLayout::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}
