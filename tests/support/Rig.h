// A tracing host and a kit driver with bad blocks placed before power-up; maps
// blocks through the scheme's own translation and shows its lists.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "TraceHost.h"

namespace schemerig {

using Bad = std::vector<u32>[4];

struct Rig {
  tracehost::TraceHost host;
  schemekit::SchemeDriver drv;
  explicit Rig(const schemekit::Geometry& g = schemekit::Geometry::MT29C4G48()) : drv(host, g) {}
  void Settings(const std::vector<std::string>& s) {
    for (const auto& a : s) host.SetSetting(a);
  }
  // Construct, Initialize and PowerUp; BadBlocksReadNotify's answer in `notify`.
  BadBlockMgr* Up(u32 id, const Bad& bad, int* notify = nullptr) {
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    if (!drv.Construct(id)) return nullptr;
    drv.Initialize();
    const int r = drv.PowerUp();
    if (notify) *notify = r;
    return drv.Scheme();
  }
  // Construct and Initialize with every host allocation of Initialize refused
  // when `starve`, then PowerUp: BadBlocksReadNotify's answer (-1: no scheme).
  int UpStarved(u32 id, bool starve = true) {
    if (!drv.Construct(id)) return -1;
    if (starve) host.FailAllocationAfter(0);
    drv.Initialize();
    host.FailAllocationAfter(-1);
    return drv.PowerUp();
  }
  std::vector<u32> Map(u32 blk) {
    u32 phys[4] = {0, 0, 0, 0};
    drv.Scheme()->BlockNumTranslate(blk, phys);
    return {phys[0], phys[1], phys[2], phys[3]};
  }
  u8 Failed() const { return static_cast<u8>(~host.ActiveDutMask() & 0xF); }
  std::vector<u32> Listed(int dut) const {
    std::vector<u32> v;
    const BadBlockMgr* s = drv.Scheme();
    for (u32 k = 0; k < s->m_bad_blk_cnt[dut]; ++k) v.push_back(s->m_bad_blk_table[dut][k].bad_blk);
    return v;
  }
  // An image whose every byte tells its position.
  void PatternImage(u32 blocks) {
    const auto& g = drv.Geo();
    std::vector<u8> img(static_cast<size_t>(blocks) * g.BlockBytes());
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>((i / g.RawPageBytes()) * 7 + i * 13 + 1);
    host.SetImage(img);
  }
  // Image block `blk` erased: the image holds nothing there.
  void EraseImageBlock(u32 blk) {
    std::vector<u8> img = host.Image();
    const size_t bytes = static_cast<size_t>(drv.Geo().BlockBytes());
    if ((blk + 1) * bytes <= img.size()) std::fill_n(img.begin() + static_cast<long>(blk * bytes), bytes, u8{0xFF});
    host.SetImage(img);
  }
  // Image block `to` holding image block `from`'s bytes.
  void CopyImageBlock(u32 from, u32 to) {
    std::vector<u8> img = host.Image();
    const size_t bytes = static_cast<size_t>(drv.Geo().BlockBytes());
    if ((std::max(from, to) + 1) * bytes <= img.size())
      std::copy_n(img.begin() + static_cast<long>(from * bytes), bytes, img.begin() + static_cast<long>(to * bytes));
    host.SetImage(img);
  }
  // The raw page the scheme hands DUT `dut` for (blk, page) over a window of
  // the whole image (empty for no page).
  std::vector<u8> Handed(u32 blk, u32 page, int dut, BadBlockMgr::DATA_MODE_E* mode_out = nullptr) {
    std::vector<u8> img = host.Image();
    ImagePageInfo w{};
    w.beg_data_p = img.data();
    w.end_data_p = img.data() + img.size() - 1;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    drv.Scheme()->PageDataGet(blk, page, mode, data, w);
    if (mode_out) *mode_out = mode;
    const unsigned char* p = mode == BadBlockMgr::DATA_MODE_COMMON ? data[0] : data[dut];
    if (!p) return {};
    return std::vector<u8>(p, p + drv.Geo().RawPageBytes());
  }
};

inline std::vector<u32> Blocks(u32 from, u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

}  // namespace schemerig
