// What the two composites share: sub-schemes built through the registry by
// identifier, the FlashFX Pro 4.1 region set up in its own numbering without
// disturbing the composite's selection and required-good area, and the marker
// on the region's map pages.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/reserved/FlashFXModel.h"

namespace ffx_composite {

// The registered scheme `id` built with `params`; null (553 raised with the
// registry's texts) when there is none or it cannot be built.
BadBlockMgr* Build(BadBlockMgr::BB_SCHEME_PARAMS* params, int id, const char* file);

// The FlashFX scheme's Initialize and NewImageDataNotify for a region that
// starts at composite block `from` and ends before `end`. It announces its map
// blocks at its own numbers, which the host reads as composite numbers: their
// selection is put back as it was. Its required-good area becomes the
// composite's, moved into the region's numbering and cut to the region, and
// its block 0 (the region's first block) may be bad.
void InitializeRegion(FlashFXModel& fx, const BadBlockMgr& composite, u32 from, u32 end);

// The map-page marker at spare bytes 0 to 7 of each page served; on the
// streaming path's second look the window gets the marked page too.
void MarkMapPages(unsigned char* const data[4], u32 main_bytes, u32 page_bytes, ImagePageInfo& info);

// A sub-scheme's block moved back into the composite's numbering (no block stays none).
inline void MoveBack(u32* phys, u32 from) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] != BadBlockMgr::kNoBlock) phys[s] += from;
}

}  // namespace ffx_composite
