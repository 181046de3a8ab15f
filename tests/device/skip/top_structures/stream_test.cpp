// The three data paths leave identical devices for the schemes that serve
// pages per socket and share physical blocks: the standard and sequencer paths
// against the streaming path on a Quorvane board.
#include <cstring>
#include <map>
#include <memory>

#include "QvFixture.h"

namespace {

using namespace qvtest;
using AlgorithmTypes::DATA_SOURCE_MASS_STORAGE;

// Blocks first to first + count - 1 of the image, counted in logical blocks.
struct Range {
  u32 first, count;
};

// One scheme's job, run unchanged on all three paths. A work_space of 0 leaves the host's own
// setting alone, and bad holds the factory bad blocks by DUT.
struct Case {
  const char* name;
  u32 scheme;
  std::vector<std::pair<std::string, u32>> settings;
  u32 image_blocks;
  std::vector<Range> data;
  std::vector<std::pair<u64, std::vector<u8>>> laid;  // image offset, bytes
  u32 work_space;
  std::vector<u32> bad[4];
};

enum class Kind { Std, Seq, Stream };

// Programmed pages of every DUT: (block, page) -> bytes.
using Pages = std::array<std::map<std::pair<u32, u32>, std::vector<u8>>, 4>;

class TopStructuresPaths : public QvTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Only the ranges in data get bytes, one extent each. The number passed to MakeImage mixes
  // scheme and first block, so two ranges of a case don't ask for the same pattern: for scheme
  // 0x86 they are 4154 and 6198.
  std::shared_ptr<simhost::SparseImage> MakeSparse(const Case& c) {
    auto img = std::make_shared<simhost::SparseImage>();
    img->size = static_cast<u64>(c.image_blocks) * kBlockBytes;
    for (const Range& r : c.data) {
      std::vector<u8> bytes = opstest::MakeImage(r.count, c.scheme * 31 + r.first);
      for (const auto& l : c.laid) {
        const u64 at = static_cast<u64>(r.first) * kBlockBytes;
        // A laid piece is copied only if it fits whole inside this range. For mx51, the piece at
        // kBlockBytes falls into {0, 2}, one block in, and the one at kTop starts the range {2044,
        // 4}.
        if (l.first >= at && l.first + l.second.size() <= at + bytes.size())
          std::memcpy(bytes.data() + (l.first - at), l.second.data(), l.second.size());
      }
      img->extents[static_cast<u64>(r.first) * kBlockBytes] = std::move(bytes);
    }
    return img;
  }
  // One job on a fresh board: program and verify the data blocks; the programmed pages.
  Pages Job(const Case& c, Kind kind, std::shared_ptr<simhost::SparseImage> img, u32* errors_552) {
    Restart();
    Set("Bad block handling type", c.scheme);
    for (const auto& s : c.settings) Set(s.first, s.second);
    simhw::BoardConfig cfg = kind == Kind::Stream ? StreamBoard() : BoardFor(kind == Kind::Std ? opstest::Path::Std
                                                                                             : opstest::Path::Seq);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = c.bad[d];
    Build(cfg);
    Host().SetSparseImage(img);
    if (c.work_space) Host().SetWorkSpaceSize(c.work_space);
    eng->Initialize();
    eng->PowerUp();
    // Every range is programmed before the first verify, so a later range that damages an earlier
    // one's shared block shows up here.
    for (Op op : {kProgram, kVerify}) {
      Host().SetCurrentOp(op == kProgram ? AlgorithmTypes::DEV_OP_PROGRAM : AlgorithmTypes::DEV_OP_VERIFY);
      for (const Range& r : c.data) {
        // Windows of two blocks, with a single one at the end of an odd count: {65, 1} gives n =
        // min(2, 66 - 65) = 1.
        for (u32 b = r.first; b < r.first + r.count; b += 2) {
          const u32 n = std::min(2u, r.first + r.count - b);
          std::vector<u8> bytes(static_cast<size_t>(n) * kBlockBytes);
          img->Read(static_cast<u64>(b) * kBlockBytes, bytes.data(), bytes.size());
          const u64 off = static_cast<u64>(b) * kBlockBytes;
          ImagePageInfo w = Window(bytes, b, n, off);
          // The streaming path also gets the window's source and its byte position in the image,
          // which is the same offset the other paths use.
          if (kind == Kind::Stream) {
            w.data_source = DATA_SOURCE_MASS_STORAGE;
            w.stream_pos = off;
          }
          EXPECT_EQ(op == kProgram ? eng->Program(w) : eng->Verify(w), 0u) << "block " << b;
        }
      }
    }
    EXPECT_EQ(Breaches(), 0u);
    EXPECT_EQ(Host().ActiveDutMask(), 0xF);
    // The first 20 log lines are added only when a socket dropped out, to show why.
    if (Host().ActiveDutMask() != 0xF)
      for (size_t k = 0; k < Host().EventLog().size() && k < 20; ++k) ADD_FAILURE() << Host().EventLog()[k];
    Pages pages;
    std::vector<u8> raw(kRaw);
    for (int d = 0; d < 4; ++d)
      for (u32 blk = 0; blk < simhw::kBlocks; ++blk)
        for (u32 p = 0; p < kPages; ++p) {
          // Erased pages stay out of the map, so comparing maps also catches a page that one path
          // programmed and another left erased.
          if (Dut(d).PageErased(blk, p)) continue;
          Dut(d).ReadRaw(blk, p, raw.data());
          pages[d][{blk, p}] = raw;
        }
    *errors_552 = 0;
    // Counted here rather than checked, so that the test can hold each path's count to 0 by
    // itself.
    for (const auto& e : Host().Errors()) *errors_552 += e.code == 552;
    return pages;
  }
};

// The three jobs read one shared image, and the sequencer result is the reference: if both others
// equal it, all three agree.
TEST_P(TopStructuresPaths, IdenticalDevices) {
  const Case& c = GetParam();
  auto img = MakeSparse(c);
  u32 e_std = 0, e_seq = 0, e_stream = 0;
  const Pages std_pages = Job(c, Kind::Std, img, &e_std);
  const Pages seq_pages = Job(c, Kind::Seq, img, &e_seq);
  const Pages stream_pages = Job(c, Kind::Stream, img, &e_stream);
  EXPECT_EQ(e_std, 0u);
  EXPECT_EQ(e_seq, 0u);
  EXPECT_EQ(e_stream, 0u);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    // Without this, three paths that programmed nothing would compare as equal.
    EXPECT_FALSE(seq_pages[d].empty());
    EXPECT_TRUE(std_pages[d] == seq_pages[d]) << "standard and sequencer paths differ";
    EXPECT_TRUE(stream_pages[d] == seq_pages[d]) << "streaming and sequencer paths differ";
  }
}

// Builds the 1024 bytes laid at kTop: four signature bytes, then 16 entries 48 bytes apart, with
// shift added from entry 9 on. Entry 9 sits at 100 + 432 = 532, so at 548 with shift 16 and at 558
// with shift 26. Even entry 15 with shift 26 ends well inside the buffer, at 846 + 4.
std::vector<u8> Boot(u32 shift) {
  std::vector<u8> s(1024, 0);
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::memcpy(s.data(), sig, 4);
  for (u32 j = 0; j < 16; ++j) {
    const u32 tag_at = 100 + 48 * j + (j >= 9 ? shift : 0);
    s[tag_at] = j < 2 ? 1 : 255;
    s[tag_at + 4] = j == 0 ? 1 : 0;
  }
  return s;
}

constexpr u64 kTop = 2044ull * kBlockBytes;

// In each case DUTs 1 and 2 have a bad block and DUTs 0 and 3 have none, so one job has to serve
// sockets whose block layouts differ.
INSTANTIATE_TEST_SUITE_P(
    Schemes, TopStructuresPaths,
    ::testing::Values(
        Case{"qds", 0x54, {}, 8, {{0, 8}}, {}, 0, {{}, {2046}, {3}, {}}},
        Case{"mx31", 0x86, {}, 2048, {{0, 2}, {2044, 4}}, {{kTop, Boot(16)}}, 0, {{}, {2046}, {1}, {}}},
        Case{"mx51",
             0xB1,
             {},
             2048,
             {{0, 2}, {2044, 4}},
             {{kTop, Boot(26)}, {kBlockBytes, {'B', 'B', 'D', 'T'}}},
             0,
             {{}, {2045}, {7}, {}}},
        // Logical 82 .. 192 share block 192: only logical 192 carries data there.
        Case{"kestrelax2",
             0x33,
             {},
             2048,
             {{0, 2}, {65, 1}, {79, 2}, {192, 1}, {524, 4}, {592, 2}, {922, 4}, {990, 2}, {1320, 4}, {1388, 2}},
             {},
             100 * kBlockBytes,
             {{}, {66}, {595}, {}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
