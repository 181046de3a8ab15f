#include "bbm/replacement/GbbmAreas.h"

#include <cstdio>

using namespace AlgorithmTypes;

namespace gbbm {

namespace {
const char kRbaSizeRefused[] = "Parameter out of range: RBA area: Number of blocks ";
}

void LogAreas(FlashProgAPI* host, const Areas& a) {
  char line[96];
  std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(a.rba_start),
                static_cast<int>(a.rba_blocks));
  host->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "m_usUBAStartNo=%d", static_cast<int>(a.uba_start));
  host->EvtLogWrite(line);
}

void LogUnlockedStart(FlashProgAPI* host, const Areas& a) {
  char line[64];
  std::snprintf(line, sizeof line, "m_UnlockedAreaStartBlk=%d", static_cast<int>(a.unlocked_start));
  host->EvtLogWrite(line);
}

const char* CheckAreas(const Areas& a, u32 specials, const char* file, int line) {
  const u64 rba_end = u64{a.rba_start} + a.rba_blocks;
  const struct {
    bool fails;
    const char* text;
  } checks[] = {
      {a.img_blocks > a.dev_blocks, "Image blks exceed device blks"},
      {a.uba_start >= a.dev_blocks, "UBA area exceeds device size."},
      {rba_end > a.dev_blocks, "RBA area exceeds device size."},
      {rba_end != a.dev_blocks, "RBA area is not at the end of the device"},
      {a.rba_start <= a.uba_start && a.uba_start <= rba_end, "UBA start block is in RBA area."},
      {a.unlocked_start < a.uba_start, "Start of second partition is below UBA start"},
      {a.unlocked_start >= a.rba_start, "Start of second partition overlaps with RBA area"},
  };
  const char* refusal = nullptr;
  for (const auto& c : checks) {
    if (!c.fails) continue;
    bbm_err::Raise(file, bbm_err::kParameter, static_cast<u16>(line), c.text);
    if (!refusal) refusal = c.text;
  }
  // A layout refused already is built from nothing: the wrap checks would
  // only blame the RBA's size for what the checks above named.
  return refusal ? refusal : CheckRoom(a, specials, file, line);
}

const char* CheckRoom(const Areas& a, u32 specials, const char* file, int line) {
  // The bad-block limit is the RBA less the special blocks, and the data
  // blocks are the image less the RBA and the UBA start: neither may wrap.
  const bool no_room = a.rba_blocks < specials + 1;
  const bool small_image = u64{a.img_blocks} < u64{a.rba_blocks} + a.uba_start;
  if (!no_room && !small_image) return nullptr;
  bbm_err::Raise(file, bbm_err::kParameter, static_cast<u16>(line), kRbaSizeRefused);
  return kRbaSizeRefused;
}

u32 DataBlockCount(const Areas& a) {
  if (a.rba_start > a.uba_start) return a.img_blocks - a.rba_blocks - a.uba_start;
  return a.img_blocks - a.uba_start;
}

void TranslateData(const BadBlockMgr& m, const Areas& a, u32 logical, u32* phys, const char* file, int line) {
  u64 nominal = u64{logical} + a.uba_start;
  if (a.uba_start <= a.rba_start && a.rba_start <= nominal) nominal += a.rba_blocks;
  const u32 block = nominal < BadBlockMgr::kNoBlock ? static_cast<u32>(nominal) : BadBlockMgr::kNoBlock;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = block;
    if (nominal >= a.dev_blocks)
      bbm_err::Raise(file, bbm_err::kParameter, static_cast<u16>(line), "effective block number exceeds device size");
    for (u32 k = 0; k < m.ListedCount(s); ++k) {
      if (m.ListedBlock(s, k) != block) continue;
      phys[s] = m.m_bad_blk_table[s][k].replace_blk;
      break;
    }
  }
}

void SelectAlways(FlashProgAPI* host, u32 from, u32 to) {
  for (u32 b = from; b < to; ++b) {
    host->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    host->SectorSelectSet(ERASE_SECTOR_OP, b, true);
  }
  host->SectorSelectUpdate();
}

}  // namespace gbbm
