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

// The pages one call served, for a scheme whose per-socket pages come from
// the stream window itself: the second look cannot see that window, so it
// repeats what the call just before gave.
class LastServed {
 public:
  void Forget() { blk_ = kNone; }
  void Keep(u32 blk, u32 page, unsigned char* const data[4]) {
    blk_ = blk;
    page_ = page;
    for (int i = 0; i < 4; ++i) pages_[i] = data[i];
  }
  // On the second look at the page kept: the same pages, one of them into the
  // window. False on any other call.
  bool Replay(u32 blk, u32 page, unsigned char* data[4], ImagePageInfo& info, u32 bytes) const {
    if (!Is(info) || blk_ == kNone || blk != blk_ || page != page_) return false;
    for (int i = 0; i < 4; ++i) data[i] = pages_[i];
    Fill(info, data, bytes);
    return true;
  }

 private:
  static constexpr u32 kNone = 0xFFFFFFFFu;
  u32 blk_ = kNone;
  u32 page_ = 0;
  u8* pages_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace pseudo_window
