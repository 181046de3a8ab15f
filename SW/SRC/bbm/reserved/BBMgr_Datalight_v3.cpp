/*
 * Builds the FlashFX Pro 3.0 block map of each socket and writes its copies. BMPBufferGenerate
 * drives the work: BlockMapGenerate marks bad reserved blocks, picks two adjacent good blocks for
 * the map and assigns the replacements, then the pair is checked and the copies are written. Map
 * entries count down from the device end, so entry 0 is the last block.
 */
#include "bbm/reserved/BBMgr_Datalight_v3.h"

#include <cstdio>

#include "bbm/reserved/DclEccGenerate.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Datalight FlashFX Pro 3.0", 0x4C, "..\\BBMgr_Datalight_v3", &BBMgrDatalight_v3::Construct)

BBMgrDatalight_v3::~BBMgrDatalight_v3() { ose::dbgprintf("BBMgrDatalight_v3: dtor\n"); }

BadBlockMgr* BBMgrDatalight_v3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrDatalight_v3>(params); }

void BBMgrDatalight_v3::AfterPlacement() {
  FlashFXModel::AfterPlacement();
  m_file = kSchemeFile;
}

u32 BBMgrDatalight_v3::DclEccGenerate(const unsigned char* data, unsigned int count) {
  // The leading :: selects the free function; without it this method would call itself.
  return ::DclEccGenerate(data, count);
}

bool BBMgrDatalight_v3::BMPBufferGenerate() {
  const u32 entries = ffx_map::MapEntries(m_mainarea_sz_bytes);
  // One buffer serves the sockets in turn, so a socket's copies must be written before the next
  // one starts.
  HostMem<u32> map;
  if (!entries || !map.Alloc(m_flashapi_p, entries)) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
    return RefuseAllSockets("Malloc is not successful.") != 0;
  }
  const ffx_map::Header header = V3Header();
  bool none_left = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    ResetSocket(s);
    for (u32 i = 0; i < entries; ++i) map[i] = ffx_map::kFree;
    none_left |= CheckCount(s, ListedCount(s));
    const u32 upper = BlockMapGenerate(s, map, true);
    // The pair is upper and the block below it; the lower one is recorded.
    m_BMPPhysBlk[s] = upper - 1;
    none_left |= CheckPair(s, map, entries, upper);
    WriteCopies(s, map, entries, header);
  }
  return none_left;
}

u32 BBMgrDatalight_v3::BlockMapGenerate(int socket, u32* map, bool fromTop) {
  const u32 entries = ffx_map::MapEntries(m_mainarea_sz_bytes);
  const u32 top = m_dev_blocks - 1;
  // First reserved block: 1024 blocks with a limit of 20 give 1004.
  const u32 r = m_dev_blocks - m_blk_bad_max;
  for (u32 i = 0; i < entries; ++i) map[i] = ffx_map::kFree;
  const u32 n = ListedCount(socket);

  for (u32 k = n; k-- > 0;) {
    const u32 b = ListedBlock(socket, k);
    // Walking from the list's end and stopping here relies on the list being in ascending order.
    if (b < r) break;
    if (top - b < entries) map[top - b] = ffx_map::kBadReserved;
    char line[64];
    std::snprintf(line, sizeof line, "RBA area bad blocks - Skt:%X Index:%X", static_cast<unsigned>(socket),
                  static_cast<unsigned>(top - b));
    m_flashapi_p->EvtLogWrite(line);
  }

  u32 upper = top;
  // With only 1022 bad, entry 1 is taken, so the pair becomes 1021 and 1020. If no pair is found,
  // upper stays at the last block and nothing is marked as map.
  for (u32 i = 0; i + 2 < m_blk_bad_max && i + 1 < entries; ++i)
    if (map[i] == ffx_map::kFree && map[i + 1] == ffx_map::kFree) {
      map[i] = map[i + 1] = ffx_map::kMapBlock;
      upper = top - i;
      break;
    }

  // Replacements from the top down, passing over bad reserved blocks and the
  // pair; entries past the page's map are never written.
  const auto free_at = [&](s64 blk) { return static_cast<u64>(top - blk) >= entries || map[top - blk] == ffx_map::kFree; };
  // Signed, so the search can run below block 0 and be noticed. In the example above, replacements
  // from the top use 1023, then 1019.
  s64 k = fromTop ? static_cast<s64>(top) : static_cast<s64>(upper) - 2;
  for (u32 idx = 0; idx < n; ++idx) {
    const u32 b = ListedBlock(socket, idx);
    if (b >= r) break;
    while (k >= 0 && !free_at(k)) --k;
    if (k < static_cast<s64>(r)) SchemeRaise(bbm_err::kParameter, __LINE__, "BlockMapGenerate found too many blocks!\n");
    if (k < 0) {
      m_bad_blk_table[socket][idx].replace_blk = kNoBlock;
      continue;
    }
    m_bad_blk_table[socket][idx].replace_blk = static_cast<u32>(k);
    if (static_cast<u64>(top - k) < entries) map[top - k] = ffx_map::kReplaces | b;
    --k;
  }
  return upper;
}
