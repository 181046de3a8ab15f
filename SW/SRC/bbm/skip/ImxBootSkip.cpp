/*
 * Builds one logical-to-physical map per socket and uses it both to translate blocks and to patch
 * that socket's copy of the boot structure. The image's structure is loaded once; each new set of
 * devices starts from fresh copies, which are patched after the bad-block lists are known. A
 * failure while loading is kept as a refusal and reported at the hand-over.
 */
#include "bbm/skip/ImxBootSkip.h"

#include "bbm/BBMErrors.h"
#include "bbm/skip/BootStructFields.h"
#include "bbm/skip/TopDownPlacement.h"

bool ImxBootSkip::LoadBootStructure() {
  const Layout& l = Boot();
  for (HostMem<u32>& m : m_block_map) {
    // A map from an earlier call is kept.
    if (m) continue;
    if (m.Alloc(m_flashapi_p, m_dev_blocks)) {
      for (u32 b = 0; b < m_dev_blocks; ++b) m[b] = kNoBlock;
      continue;
    }
    bbm_err::Raise(OwnFile(), bbm_err::kParameter, __LINE__, "No Enough Memory!");
    return Refuse("No Enough Memory!");
  }
  // The image's structure and one copy per socket.
  if (!m_ws.Take(m_flashapi_p, l.area_bytes, 5, OwnFile(), __LINE__))
    return Refuse("Work Space not large enough, check Database !!!");
  const u64 at = static_cast<u64>(m_pages_per_blk) * m_page_sz_bytes * TopStart();
  if (!m_ws.Load(0, at, l.area_bytes, OwnFile(), __LINE__)) {
    m_ws.Release();
    return Refuse("ImageBufGet Failed");
  }
  return true;
}

// Needs a successful LoadBootStructure first, since it reads area 0.
void ImxBootSkip::ReadEntries() {
  const u8* s = m_ws.Area(0);
  for (u32 j = 0; j < boot_struct::kEntries; ++j) {
    m_entry_tag[j] = boot_struct::EntryTag(s, j, Boot().entry_shift);
    m_entry_blk[j] = boot_struct::EntryBlock(s, j, Boot().entry_shift);
    // A block the device does not have is left as the image gives it.
    if (m_entry_tag[j] != boot_struct::kUnusedTag && m_entry_blk[j] >= m_dev_blocks)
      bbm_err::Raise(OwnFile(), bbm_err::kNoBlock, __LINE__);
  }
}

void ImxBootSkip::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_ws.Ready()) return;
  // Patching works in place, so the previous devices' values must be overwritten with the image's.
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) m_ws.Copy(0, static_cast<u32>(i) + 1);
}

int ImxBootSkip::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    BuildMap(i);
    if (!m_ws.Ready()) continue;
    u8* copy = Copy(i);
    PatchEntries(i, copy);
    // PatchCodes runs last so that it sees the block numbers already patched.
    PatchCodes(i, copy);
  }
  return 0;
}

void ImxBootSkip::BuildMap(int dut) {
  u32* map = m_block_map[dut];
  if (!map) return;
  for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = kNoBlock;
  // With 4096 blocks and a maximum of 80 bad ones, 0 to 4015 are walked, 4092 to 4095 are placed
  // top-down, and 4016 to 4091 stay kNoBlock.
  const u32 skip_end = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  for (u32 b = 0; b < skip_end; ++b) {
    // Within the list limit the walk stays on the device.
    map[b] = static_cast<u32>(SkipWalk(dut, b, 0));
  }
  // Must follow the walk: with a maximum below 4 both ranges overlap, and the top-down place has
  // to win.
  for (u32 b = TopStart(); b < m_dev_blocks; ++b) map[b] = top_down::Place(*this, dut, b);
}

void ImxBootSkip::PatchEntries(int dut, u8* copy) {
  const u32* map = m_block_map[dut];
  const u32 shift = Boot().entry_shift;
  boot_struct::PatchHeader(copy, map ? map[ReserveStart()] : kNoBlock, ListedCount(dut));
  for (u32 j = 0; j < boot_struct::kEntries; ++j) {
    if (m_entry_tag[j] == boot_struct::kUnusedTag) continue;
    if (m_entry_blk[j] >= m_dev_blocks || !map) continue;
    // The lookup uses the block number saved from the image, not the one in the copy, so a
    // repeated patch does not translate twice.
    boot_struct::SetEntryBlock(copy, j, shift, map[m_entry_blk[j]]);
  }
}

int ImxBootSkip::BlockNumTranslate(u32 blk, u32* phys) {
  for (int i = 0; i < MAX_SOCKET_NUM; ++i)
    phys[i] = (m_block_map[i] && blk < m_dev_blocks) ? m_block_map[i][blk] : kNoBlock;
  return 0;
}
