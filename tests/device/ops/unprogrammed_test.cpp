// Image data that the scheme would not program (logical blocks past its
// program count or that it takes out of the program selection) refuses the
// job on every socket before anything is programmed; data below the count,
// in blocks the host leaves out or in a block the scheme pre-programs itself
// goes through. Data in a range the
// scheme leaves out or replaces by design is named in one event-log line per
// range instead; a blank range is not named.
#include <algorithm>
#include <memory>

#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;
using enginetest::g_script;
using enginetest::kTestSchemeId;

constexpr u32 kFullImage = simhw::kBlocks;

struct TailCase {
  const char* name;
  u32 scheme;
  std::vector<std::pair<u32, u32>> data;  // (logical block, page) holding image data; the rest is erased
  std::vector<u32> deselected;            // blocks the host leaves out of programming
  std::vector<u32> pre;                   // test scheme: blocks it pre-programs, to physical block + 20
  std::string refusal;                    // the reason every socket fails with ("": the job passes)
  std::vector<BadBlockMgr::ImageLeftOut> left_out = {};  // test scheme: ranges left out by design
  std::vector<std::string> notes = {};    // the event-log lines naming data left out by design
  std::vector<u32> scheme_deselected = {};  // test scheme: blocks it takes out of the program selection
  bool own_placement = false;             // the scheme's own placement: device pages not compared here
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class UnprogrammedImageTest : public OpsTest, public ::testing::WithParamInterface<TailCase> {
 protected:
  // A device-sized image with one random page at each data position.
  void StartFull(const TailCase& c, simhw::BoardConfig cfg) {
    auto img = std::make_shared<simhost::SparseImage>();
    img->size = u64{kFullImage} * kBlockBytes;
    for (size_t i = 0; i < c.data.size(); ++i) {
      const std::vector<u8> page = MakeImage(1, 31 + static_cast<u32>(i));
      const u64 at = (u64{c.data[i].first} * kPages + c.data[i].second) * kRaw;
      img->extents[at] = std::vector<u8>(page.begin(), page.begin() + kRaw);
      pages_.push_back(img->extents[at]);
    }
    for (u32 b : c.pre) g_script.pre_blocks.push_back({b, {b + 20, b + 20, b + 20, b + 20}});
    g_script.left_out = c.left_out;
    g_script.deselect = c.scheme_deselected;
    Set("Bad block handling type", c.scheme);
    Build(cfg);
    Host().SetSparseImage(img);
    for (u32 b : c.deselected) Host().SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    eng->Initialize();
    eng->PowerUp();
  }
  // One window per data block, as the host hands them.
  u32 Each(const TailCase& c, Op op) {
    Host().SetCurrentOp(op == kProgram ? u32{DEV_OP_PROGRAM} : u32{DEV_OP_VERIFY});
    for (const auto& bp : c.data) {
      std::vector<u8> bytes(kBlockBytes);
      Host().ImageRead(u64{bp.first} * kBlockBytes, bytes.data(), bytes.size());
      ImagePageInfo w = Window(bytes, bp.first, 1, u64{bp.first} * kBlockBytes);
      const u32 r = op == kProgram ? eng->Program(w) : eng->Verify(w);
      if (r) return r;
    }
    return ALG_OK;
  }
  void ExpectRefused(const TailCase& c, DEV_OP_E op) {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    const auto& f = Host().SocketFails()[0];
    EXPECT_EQ(f.op, op);
    EXPECT_EQ(f.dut_mask, 0xF);
    EXPECT_EQ(f.text, c.refusal + "\n");
    EXPECT_EQ(ErrorsWith(41, c.refusal), 1u);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Dut(d).Programs(), 0u) << "DUT " << d << " was programmed";
  }
  std::vector<std::string> Notes() {
    std::vector<std::string> out;
    for (const std::string& l : Host().EventLog())
      if (l.rfind("Image data left out by design: ", 0) == 0) out.push_back(l);
    return out;
  }
  std::vector<std::vector<u8>> pages_;
};

TEST_P(UnprogrammedImageTest, RefusedBeforeAnythingIsProgrammed) {
  const TailCase& c = GetParam();
  StartFull(c, BoardFor(Path::Seq));
  const u32 prog = Each(c, kProgram);
  if (!c.refusal.empty()) {
    EXPECT_EQ(prog, ALG_PROGRAM_FAIL);
    ExpectRefused(c, DEV_OP_PROGRAM);
    // The later windows of the power cycle program nothing either.
    EXPECT_EQ(Each(c, kProgram), ALG_PROGRAM_FAIL);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Dut(d).Programs(), 0u) << d;
    EXPECT_EQ(Notes(), c.notes);
    return;
  }
  EXPECT_EQ(Notes(), c.notes);
  EXPECT_EQ(prog, ALG_OK);
  EXPECT_EQ(Each(c, kVerify), ALG_OK);
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_TRUE(Host().Errors().empty()) << Host().Errors()[0].code << " " << Host().Errors()[0].text;
  // No bad blocks: a programmed block lands on its own number, a pre-programmed one 20 higher.
  for (size_t i = 0; i < c.data.size() && !c.own_placement; ++i) {
    const auto [blk, page] = c.data[i];
    const bool pre = std::find(c.pre.begin(), c.pre.end(), blk) != c.pre.end();
    const auto in = [blk = blk](const std::vector<u32>& v) { return std::find(v.begin(), v.end(), blk) != v.end(); };
    const bool left_out = in(c.deselected) || in(c.scheme_deselected) || blk >= 2008;
    for (int d = 0; d < 4; ++d) {
      if (left_out) {
        EXPECT_TRUE(Dut(d).PageErased(blk, page)) << d << " block " << blk;
        continue;
      }
      EXPECT_EQ(DevPage(d, pre ? blk + 20 : blk, page), pages_[i]) << d << " block " << blk;
    }
  }
  EXPECT_EQ(Breaches(), 0u);
}

// The same image on a verify with no program before it in the power cycle.
TEST_P(UnprogrammedImageTest, VerifyAloneFailsAlike) {
  const TailCase& c = GetParam();
  if (c.refusal.empty()) GTEST_SKIP() << "passes";
  StartFull(c, BoardFor(Path::Std));
  EXPECT_EQ(Each(c, kVerify), ALG_VERIFY_FAIL);
  ExpectRefused(c, DEV_OP_VERIFY);
}

const char kPast2010[] = "Image data in block 2010 page 3: the bad block handling programs blocks 0 to 2007 only";
const char kTakenOut5[] = "Image data in block 5 page 2: the bad block handling takes block 5 out of the program selection";

INSTANTIATE_TEST_SUITE_P(
    Images, UnprogrammedImageTest,
    ::testing::Values(
        // Scheme 1 keeps 40 blocks for bad ones: it programs 2008 of the 2048.
        TailCase{"PastTheSkipCount", 0x1, {{0, 0}, {2010, 3}}, {}, {}, kPast2010},
        TailCase{"FirstPagePastTheCount", 0x1, {{2030, 9}, {2010, 3}}, {}, {}, kPast2010},
        TailCase{"BelowTheCount", 0x1, {{0, 0}, {1, 63}, {2007, 5}}, {}, {}, ""},
        TailCase{"LeftOutByTheHost", 0x1, {{0, 0}, {2010, 3}}, {2010}, {}, ""},
        TailCase{"PreProgrammedByTheScheme", kTestSchemeId, {{0, 0}, {2010, 3}}, {}, {2010}, ""},
        // Past the count in a range the scheme leaves out by design: named, not refused.
        TailCase{"LeftOutByDesign", kTestSchemeId, {{0, 0}, {2010, 3}}, {}, {}, "",
                 {{2009, 3, 0, 64, "the scheme's own area"}},
                 {"Image data left out by design: blocks 2009-2011, pages 0-63: the scheme's own area\n"}},
        // A page the scheme replaces by its own, in a block it programs: named too.
        TailCase{"ReplacedPageBelowTheCount", kTestSchemeId, {{0, 0}, {3, 0}}, {}, {}, "",
                 {{3, 1, 0, 1, "the header page"}, {2040, 8, 0, 64, "the table blocks"}},
                 {"Image data left out by design: blocks 3-3, pages 0-0: the header page\n"}},
        // Mode5's table block, the last it programs, carries the socket's table page
        // in every page (the board suite checks where the blocks land).
        TailCase{"TableBlockReplaced", 0x48, {{0, 0}, {2007, 5}}, {}, {}, "", {},
                 {"Image data left out by design: blocks 2007-2007, pages 0-63: the last block the scheme programs "
                  "is the socket's table block\n"},
                 {}, true},
        // Blank ranges are not named.
        TailCase{"BlankRangesLeftOutByDesign", kTestSchemeId, {{0, 0}, {3, 1}}, {}, {}, "",
                 {{3, 1, 0, 1, "the header page"}, {2040, 8, 0, 64, "the table blocks"}}, {}},
        // Data past the count outside the declared pages is refused as before.
        TailCase{"PastTheCountBesideADeclaredRange", kTestSchemeId, {{2010, 0}, {2010, 3}}, {}, {}, kPast2010,
                 {{2010, 1, 0, 2, "the first two pages"}},
                 {"Image data left out by design: blocks 2010-2010, pages 0-1: the first two pages\n"}},
        // Below the count in a block the scheme takes out of the selection: refused.
        TailCase{"TakenOutByTheScheme", kTestSchemeId, {{0, 0}, {5, 2}, {7, 0}}, {}, {}, kTakenOut5, {}, {}, {5, 7}},
        TailCase{"TakenOutByTheSchemePastTheCount", kTestSchemeId, {{0, 0}, {2010, 3}}, {}, {}, kPast2010, {}, {},
                 {2010}},
        // The host left it out as well: its own choice.
        TailCase{"TakenOutByTheSchemeAndTheHost", kTestSchemeId, {{0, 0}, {5, 2}}, {5}, {}, "", {}, {}, {5}},
        // Blank there: nothing is lost.
        TailCase{"BlankBlockTakenOutByTheScheme", kTestSchemeId, {{0, 0}, {6, 2}}, {}, {}, "", {}, {}, {5}},
        // A block the scheme pre-programs below the count goes through; one it
        // also took out of the selection is not pre-programmed either.
        TailCase{"PreProgrammedBelowTheCount", kTestSchemeId, {{0, 0}, {5, 2}}, {}, {5}, ""},
        TailCase{"PreProgramBlockTakenOut", kTestSchemeId, {{0, 0}, {5, 2}}, {}, {5}, kTakenOut5, {}, {}, {5}},
        // Taken out in a range left out by design: named, not refused.
        TailCase{"TakenOutByDesign", kTestSchemeId, {{0, 0}, {5, 2}}, {}, {}, "",
                 {{5, 1, 0, 64, "the scheme's own block"}},
                 {"Image data left out by design: blocks 5-5, pages 0-63: the scheme's own block\n"}, {5}}),
    [](const ::testing::TestParamInfo<TailCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace opstest
