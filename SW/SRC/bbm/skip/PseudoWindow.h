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

// The pages a scheme handed out on its last call, for the second look at the
// same page: a scheme whose per-socket answer comes from the image serves it
// again without deciding anew.
struct LastServed {
  static constexpr u32 kNone = 0xFFFFFFFFu;
  u32 blk = kNone;
  u32 page = 0;
  u8* pages[4] = {nullptr, nullptr, nullptr, nullptr};

  void Keep(u32 b, u32 p, u8* const data[4]) {
    blk = b;
    page = p;
    for (int i = 0; i < 4; ++i) pages[i] = data[i];
  }
  void Forget() { blk = kNone; }
  // True on the second look at the kept page: data gets the kept pages and
  // the window the first of them.
  bool Serve(u32 b, u32 p, u8* data[4], ImagePageInfo& info, u32 bytes) const {
    if (!Is(info) || blk == kNone || b != blk || p != page) return false;
    for (int i = 0; i < 4; ++i) data[i] = pages[i];
    Fill(info, pages, bytes);
    return true;
  }
};

}  // namespace pseudo_window
