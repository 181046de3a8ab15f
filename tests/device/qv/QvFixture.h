// The streaming path on a Quorvane board: stream windows as the host passes
// them, a scheme that serves chosen blocks per socket, device snapshots.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OpsFixture.h"

namespace qvtest {

using opstest::kBlockBytes;
using opstest::kPages;
using opstest::kRaw;

constexpr u32 kQvSchemeId = 0x7E2;

// What the per-socket test scheme does.
struct QvScript {
  std::set<u32> per_dut_blocks;           // logical blocks served per socket
  std::set<u32> own_blocks;               // logical blocks served, common to all, from its own buffer
  bool fill_pseudo = true;                // builds its page into the pseudo window
  std::function<void(u32, u32)> on_page;  // called for each page of a real window
  std::array<std::vector<u8>, 4> bufs;    // the per-socket pages it hands out
  u32 prog_blocks = 0;                    // logical blocks it programs (0: the skip scheme's count)
};
extern QvScript g_qv;

// Skip scheme whose per-socket pages are the image page with the main bytes
// changed per socket; its own-buffer pages are socket 0's page for all.
class QvScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<QvScheme>(p); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  u32 NumBlocksProgGet() override;
};
// The page socket dut receives for an image page.
std::vector<u8> PerDutPage(const u8* image_page, int dut);

// Every raw page and its program count, per DUT, over the first blocks.
struct Snapshot {
  std::array<std::vector<u8>, 4> bytes;
  std::array<std::vector<u32>, 4> counts;
};

// Every programmed raw page of the whole device, per DUT: (block, page) -> bytes.
using ProgrammedPages = std::array<std::map<std::pair<u32, u32>, std::vector<u8>>, 4>;

class QvTest : public opstest::OpsTest {
 protected:
  void SetUp() override;
  static simhw::BoardConfig StreamBoard();
  // Program / Verify in stream windows of `per` blocks, each at its image offset.
  u32 StreamRun(Op op, u32 first, u32 count, u32 per);
  // One stream window; stream_pos all ones takes the image offset instead.
  u32 StreamWindow(Op op, u32 first, u32 count, bool explicit_pos = true);
  Snapshot Take(u32 blocks);
  ProgrammedPages TakeProgrammed();
  // Program and verify of the whole image in windows of `per` blocks on the
  // streaming or the sequencer path, bad blocks per DUT; both must pass on every
  // socket. The devices' first `blocks` blocks.
  Snapshot PathJob(bool stream, u32 scheme, const std::vector<u8>& image, const std::vector<u32>* bad, u32 per,
                   u32 blocks);
  // Ends the rig and the engine so that another can be built in the same test.
  void Restart();
  static size_t ConsoleCount(const std::string& text);
  // The last window's buffer (the streaming path may drain pages into it).
  std::vector<u8> window_bytes_;
};

}  // namespace qvtest
