// The streaming path asks for a per-socket page a second time with a pseudo
// window of one raw page: a scheme that builds its own pages per socket builds
// one of them into that window, and the pages it built on the first call stay.
#pragma once
#include <cstring>

#include "AlgTypes.h"
#include "bbm/HostMem.h"

namespace pseudo_window {

inline bool Is(const ImagePageInfo& info) { return info.data_source == AlgorithmTypes::DATA_SOURCE_PSEUDO; }

// The first of the four pages that exists into the window; an erased page
// when no socket receives one.
inline void Fill(ImagePageInfo& info, u8* const pages[4], u32 bytes) {
  if (!info.beg_data_p || !info.end_data_p || info.end_data_p < info.beg_data_p) return;
  if (static_cast<u64>(info.end_data_p - info.beg_data_p) + 1 < bytes) return;
  for (int i = 0; i < 4; ++i)
    if (pages[i]) {
      std::memcpy(info.beg_data_p, pages[i], bytes);
      return;
    }
  std::memset(info.beg_data_p, 0xFF, bytes);
}

// The same from the scheme's own page buffers.
inline void Fill(ImagePageInfo& info, const HostMem<u8> (&pages)[4], u32 bytes) {
  u8* const p[4] = {pages[0], pages[1], pages[2], pages[3]};
  Fill(info, p, bytes);
}

}  // namespace pseudo_window
