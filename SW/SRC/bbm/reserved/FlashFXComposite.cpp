/*
 * Builds sub-schemes from the registry and fits a FlashFX region into a composite whose block
 * numbers start elsewhere. Initialization of the region is wrapped in a save and restore of the
 * host's block selection, after which the required-good area is converted. Page marking is
 * separate and works on the buffers of one page at a time.
 */
#include "bbm/reserved/FlashFXComposite.h"

#include <cstdio>
#include <cstring>

#include "bbm/HostMem.h"
#include "bbm/PseudoWindow.h"

namespace ffx_composite {

namespace {
const unsigned char kMapMarker[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};
const char kNotBuilt[] = "Error, BBM not contructed";
}  // namespace

// A missing query function or a failed construction gives null. A missing name only raises an
// error; building goes on and the log line carries an empty name.
BadBlockMgr* Build(BadBlockMgr::BB_SCHEME_PARAMS* params, int id, const char* file) {
  FlashProgAPI* host = params->flashapi_p;
  BadBlockMgr::BBQueryFunc query = nullptr;
  if (!BadBlockMgr::GetBBSchemeCallBack(id, &query) || !query) {
    char text[48];
    std::snprintf(text, sizeof text, "%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id));
    host->ErrorRaise(bbm_err::kParameter, __LINE__, file, text);
    return nullptr;
  }
  const char* name = nullptr;
  if (!BadBlockMgr::BBSchemeGetName(query, &name) || !name) {
    host->ErrorRaise(bbm_err::kParameter, __LINE__, file, kNotBuilt);
    name = "";
  }
  char line[160];
  std::snprintf(line, sizeof line, "Bad blocking scheme = %s", name);
  host->EvtLogWrite(line);
  BadBlockMgr* scheme = nullptr;
  if (!BadBlockMgr::BBSchemeContruct(query, params, &scheme) || !scheme) {
    host->ErrorRaise(bbm_err::kParameter, __LINE__, file, kNotBuilt);
    return nullptr;
  }
  return scheme;
}

void InitializeRegion(FlashFXModel& fx, const BadBlockMgr& composite, u32 from, u32 end) {
  FlashProgAPI* host = composite.m_flashapi_p;
  fx.m_in_region = true;
  // The map blocks lie below the region's image end: the selection of those
  // blocks before the region announces them.
  const u32 span = fx.m_img_blocks < composite.m_dev_blocks ? fx.m_img_blocks + 2 : composite.m_dev_blocks;
  HostMem<unsigned char> before;
  if (before.Alloc(host, span ? span : 1))
    for (u32 b = 0; b < span; ++b) before[b] = host->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b) ? 1 : 0;
  fx.Initialize();
  fx.NewImageDataNotify();
  const u32 n = fx.NumBlocksProgGet();
  // If the copy could not be allocated, the selection stays as the region left it. For n = 100,
  // blocks 98 and 99 are compared, and the host is updated once, only if one of them differed.
  if (before && n >= 2) {
    bool changed = false;
    for (u32 b = n - 2; b < n && b < span; ++b) {
      const bool was = before[b] != 0;
      if (host->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b) == was) continue;
      host->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, was);
      changed = true;
    }
    if (changed) host->SectorSelectUpdate();
  }
  // Sums are 64-bit so that start plus size cannot wrap. Start 10 and size 100 against a region
  // from 50 to 80 give lo = 50 and hi = 80, hence start 0 and size 30; without overlap both become
  // 0.
  const u64 start = composite.m_needed_good_blk_start;
  const u64 stop = start + composite.m_needed_good_blk_size;
  const u64 lo = start > from ? start : from;
  const u64 hi = stop < end ? stop : end;
  fx.m_needed_good_blk_start = lo < hi ? static_cast<u32>(lo - from) : 0;
  fx.m_needed_good_blk_size = lo < hi ? static_cast<u32>(hi - lo) : 0;
}

void MarkMapPages(unsigned char* const data[4], u32 main_bytes, u32 page_bytes, ImagePageInfo& info) {
  // A spare area shorter than the marker leaves both the page and the window as they were.
  if (main_bytes + sizeof kMapMarker > page_bytes) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s]) std::memcpy(data[s] + main_bytes, kMapMarker, sizeof kMapMarker);
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, page_bytes);
}

}  // namespace ffx_composite
