// The carriers that add a rule to the model: the MTD area (0x114), blank pages
// (0x99), valid-page counts (0xDD), mixed on-chip correction (0x103), the
// main-area page check (0xDB) and the XOR remapping (0x56).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "CarrierRig.h"
#include "bbm/partition/BBMgr_Carvend_UBI.h"
#include "bbm/partition/BBMgr_QMP_spBBM.h"
#include "bbm/partition/BBMgr_VeltrinMPF_V2.h"
#include "bbm/partition/BBMgr_ZK310_Broadcom.h"

using namespace schemekit;
using namespace tracehost;
using namespace carriers;
using AlgorithmTypes::DEV_OP_PROGRAM;
using AlgorithmTypes::DEV_OP_VERIFY;

namespace {

// The four data slots the scheme gives for one page, over a window of that
// block filled with `fill` (null where a socket gets nothing).
std::vector<const u8*> Slots(SchemeDriver& drv, u32 blk, u32 page, std::vector<u8>* window, u8 fill = 0x5A) {
  const Geometry& g = drv.Geo();
  // The returned pointers point into the caller's window, so it has to outlive them. A second call
  // with the same vector refills it, and pointers from the first call must not be used after that.
  window->assign(g.BlockBytes(), fill);
  // The product is widened to 64 bits before multiplying because a caller passes block 0xFFFFFFFF,
  // whose byte offset does not fit in 32 bits. The two halves then go into beg_offset and
  // beg_offset_hi.
  const u64 off = u64{g.BlockBytes()} * blk;
  ImagePageInfo info{};
  info.beg_data_p = window->data();
  // The end pointer is inclusive: it addresses the last byte of the window, not one past it.
  info.end_data_p = window->data() + window->size() - 1;
  info.beg_offset = static_cast<u32>(off);
  info.beg_offset_hi = static_cast<u32>(off >> 32);
  info.first_sector = blk;
  info.num_sectors = 1;
  info.stream_pos = AlgorithmTypes::STREAM_POS_NONE;
  // Mode and slots start as "common" and null, so a scheme that returns without touching them
  // reads as no data for the four sockets.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
  unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
  drv.Scheme()->PageDataGet(blk, page, mode, data, info);
  std::vector<const u8*> v;
  // In common mode the scheme fills one slot for the whole gang, so data[0] stands for each
  // socket. In the other case a null slot means that this one socket gets nothing.
  for (int d = 0; d < 4; ++d) v.push_back(mode == BadBlockMgr::DATA_MODE_COMMON ? data[0] : data[d]);
  return v;
}
std::vector<bool> Given(const std::vector<const u8*>& slots) {
  std::vector<bool> v;
  for (const u8* p : slots) v.push_back(p != nullptr);
  return v;
}

// ---- MTD area ------------------------------------------------------------------

struct MtdCase {
  // One row holds one partition and one bad list, which goes to socket index 1. That index appears
  // in the texts as SKT 3 and in the failure mask as bit 1, so a failure of this socket is 0x2.
  const char* name;
  std::vector<std::string> settings;
  Part part;
  std::vector<u32> bad_dut1;
  std::vector<std::string> log;
  u8 failed;
  // Both ends are inclusive. With partition 1000 to 1099 and bad blocks 1010 to 1017, 92 good
  // blocks remain; they serve logical 1000 to 1091, which leaves 1092 to 1099 without a block.
  u32 first_unmapped, last_unmapped;  // on DUT 1
  u32 debug_lines;                    // "m_dwBlockMap[3][...]" lines
};
void PrintTo(const MtdCase& c, std::ostream* os) { *os << c.name; }

class Mtd : public ::testing::TestWithParam<MtdCase> {};

TEST_P(Mtd, KeepsEachPartitionInsideItsBlocks) {
  const MtdCase& c = GetParam();
  CarrierRig r;
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  // Clearing the console before the build keeps earlier output out of the count of map lines
  // further down.
  ConsoleClear();
  ASSERT_NE(r.Build(0x114, {c.part}, {{}, c.bad_dut1, {}, {}}), nullptr);
  EXPECT_EQ(r.ShortageLines(), c.log);
  EXPECT_EQ(r.Failed(), c.failed);
  // data_end is exclusive. Start 1000 and length 95 give 1095, so of the unmapped blocks 1092 to
  // 1099 the first three still carry image data and reach the slot check.
  const u32 data_end = c.part.start + c.part.length;
  for (u32 l = c.part.start; l <= c.part.end; ++l) {
    const bool unmapped = l >= c.first_unmapped && l <= c.last_unmapped;
    EXPECT_EQ(r.Map(l)[1] == kNo, unmapped) << "logical " << l;
    // Socket 0 has no bad blocks here, so a missing entry would mean that the shortage on socket 1
    // had leaked into its neighbour.
    EXPECT_NE(r.Map(l)[0], kNo) << "logical " << l;
    // An unmapped block with image data: this socket skips it, the others program it.
    if (unmapped && l < data_end && !c.failed) {
      std::vector<u8> window;
      EXPECT_EQ(Given(Slots(r.drv, l, 0, &window)), (std::vector<bool>{true, false, true, true})) << l;
    }
  }
  std::string console = ConsoleText();
  u32 lines = 0;
  // The search resumes one character after the last hit; without the increment it would find the
  // same line forever.
  for (size_t at = 0; (at = console.find("m_dwBlockMap[3][", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, c.debug_lines);
  char first[48];
  // The trace prints the logical block in hex, so 1092 is looked up as
  // "m_dwBlockMap[3][444]=ffffffff".
  std::snprintf(first, sizeof first, "m_dwBlockMap[3][%x]=ffffffff\n", c.first_unmapped);
  if (c.debug_lines) {
    EXPECT_NE(console.find(first), std::string::npos);
  }
  EXPECT_TRUE(r.host.Errors().empty());
  EXPECT_EQ(r.InvariantFaults({c.part}), std::vector<std::string>{});
}

// The bad list takes 8 of 100 blocks in each row, so 92 good blocks face 95 blocks of data. What
// differs is the place: from MTD1's start at block 1000 on, the shortage is tolerated and traced,
// while below it the socket fails and the log names the partition. With no MTD setting the
// tolerant rule covers block 100 too.
INSTANTIATE_TEST_SUITE_P(
    Carvend, Mtd,
    ::testing::Values(
        MtdCase{"inside_the_mtd_area_no_failure", {"MTD1 Start block=1000"}, {1000, 1099, 95}, Up(1010, 1017), {}, 0,
                1092, 1099, 8},
        MtdCase{"below_the_mtd_area_fails_and_stays_inside", {"MTD1 Start block=1000"}, {100, 199, 95},
                Up(110, 117), {"Not enough blocks in partition 0 on SKT 3 \n"}, 0x2, 192, 199, 0},
        MtdCase{"no_mtd_settings_everything_is_mtd_area", {}, {100, 199, 95}, Up(110, 117), {}, 0, 192, 199, 8}),
    [](const ::testing::TestParamInfo<MtdCase>& i) { return std::string(i.param.name); });

TEST(Carvend, PageOutsideTheDeviceOrBlockGivesNothingAndReadsNoMap) {
  CarrierRig r;
  ASSERT_NE(r.Build(0x114, {{0, 99, 90}}, {}), nullptr);
  // The pairs are block and page. 2048 is the first block past the device, 0xFFFFFFFF the largest
  // value the type holds, and 64 the first page past a block.
  for (const auto& at : std::vector<std::pair<u32, u32>>{{2048, 0}, {0xFFFFFFFF, 0}, {5, 64}}) {
    // The records are cleared per pair because the check below wants exactly one error for each
    // request.
    r.host.ClearRecords();
    std::vector<u8> window;
    EXPECT_EQ(Given(Slots(r.drv, at.first, at.second, &window)), std::vector<bool>(4, false));
    ASSERT_EQ(r.host.Errors().size(), 1u);
    EXPECT_EQ(r.host.Errors()[0].code, 40u);
    EXPECT_EQ(r.host.Errors()[0].file, "..\\BBMgr_Carvend_UBI");
  }
}

TEST(Carvend, ReadsAndTracesTheFourMtdStarts) {
  CarrierRig r;
  // Settings must be in place before Build, which is where the scheme reads them. The values are
  // given in hex, so 0x3E8 has to arrive as 1000.
  for (const char* s : {"MTD1 Start block=0x3E8", "MTD3 Start block=0x500"}) ASSERT_TRUE(r.host.SetSetting(s));
  ConsoleClear();
  BBMgr_Carvend_UBI* s = static_cast<BBMgr_Carvend_UBI*>(r.Build(0x114, {{0, 99, 90}}, {}));
  EXPECT_EQ(s->m_MTD1_StartBLK, 1000u);
  EXPECT_EQ(s->m_MTD2_StartBLK, 0u);
  EXPECT_EQ(s->m_MTD3_StartBLK, 0x500u);
  const std::string console = ConsoleText();
  // The two lines must be adjacent: MTD2 was not set and stays 0, and no line for it may appear
  // between them.
  EXPECT_NE(console.find("m_MTD1_StartBLK=3e8\nm_MTD3_StartBLK=500\n"), std::string::npos);
  EXPECT_NE(console.find("PassCCCCC\n"), std::string::npos);
  EXPECT_NE(console.find("m_dwPad[1]=7a6\n"), std::string::npos);  // 2048 - 90 after partition 1
  EXPECT_NE(console.find("m_dwPad[0]=0\n"), std::string::npos);
}

// ---- blank pages -----------------------------------------------------------------

TEST(SkipMpfMlc, BlankPagesAreLeftOutWhileProgrammingOnly) {
  // A 16-bit bus: the page's whole byte count is compared, not its word count.
  const Geometry wide{2048, 64, 2048, 64, 16, 2048, 40};
  CarrierRig r(wide);
  const u32 raw = wide.RawPageBytes();
  std::vector<u8> img(wide.BlockBytes(), 0xFF);
  // On a 16-bit bus raw / 2 is the page's word count. A blank check that took this number as a
  // byte count would see 0xFF throughout the first half and drop page 3, although its second half
  // holds data.
  for (u32 b = raw / 2; b < raw; ++b) img[3 * raw + b] = static_cast<u8>(b);  // page 3: data in its second half
  img[5 * raw + 7] = 0x00;                                                     // page 5: one byte
  r.host.SetImage(img);
  ASSERT_NE(r.Build(0x99, {{0, 99, 1}}, {}), nullptr);
  r.host.SetCurrentOp(DEV_OP_PROGRAM);
  r.drv.Program();
  // The loop also checks the pages that must stay untouched, so programming a blank page fails the
  // test just as skipping page 3 or 5 does.
  for (u32 p = 0; p < wide.pages; ++p)
    EXPECT_EQ(r.drv.Device().IsProgrammed(0, 0, p), p == 3 || p == 5) << "page " << p;
  // A page that is programmed is written whole, including its 0xFF first half, and on a socket
  // other than the one checked above.
  EXPECT_EQ(r.drv.Device().Page(2, 0, 3), r.drv.ImagePage(0, 3));
  r.host.SetCurrentOp(DEV_OP_VERIFY);
  EXPECT_EQ(r.drv.Verify(), 0u);
  // The skipped pages were never programmed, so they read back as 0xFF and match the blank pages
  // of the image.
  EXPECT_EQ(r.drv.Read(0, 1, 1), img);
}

// ---- valid-page counts -------------------------------------------------------------

struct ValidCase {
  // The rows pin the highest page given in the last data block as valid - (length - 1) * 64, with
  // that page included. 138 pages in 3 blocks give 138 - 128 = 10, so page 10 is given and page 11
  // is not. 128 pages leave page 0 alone, and 100 pages make the unsigned subtraction wrap to a
  // huge limit, so page 63 is given as well.
  u32 valid, length, blk, page;
  bool given;
};

TEST(VeltrinV2, PagesPastTheValidCountOfTheLastBlockAreLeftOut) {
  const std::vector<ValidCase> rows = {
      {138, 3, 102, 10, true},  {138, 3, 102, 11, false}, {138, 3, 102, 63, false}, {138, 3, 101, 63, true},
      {138, 3, 100, 0, true},   {128, 3, 102, 0, true},   {128, 3, 102, 1, false},  {100, 3, 102, 63, true},  // wraps
      {5, 1, 100, 5, true},     {5, 1, 100, 6, false},    {0, 0, 99, 63, true},  // no data block: Start - 1 untouched
  };
  for (const ValidCase& c : rows) {
    CarrierRig r;
    // The setting's partition number counts from one, so "Partition 5" is the fifth entry below.
    // It starts at block 100, which makes block 102 its last data block when the length is 3.
    r.host.SetValue("QMP Partition 5 validpagecnt", c.valid);
    ASSERT_NE(r.Build(0xDD, {{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 99, 70}, {100, 109, c.length}}, {}), nullptr);
    // Both operations must apply the same limit, so each row is asked twice on one built scheme.
    for (u32 op : {3u, 5u}) {
      r.host.SetCurrentOp(static_cast<AlgorithmTypes::DEV_OP_E>(op));
      std::vector<u8> window;
      EXPECT_EQ(Given(Slots(r.drv, c.blk, c.page, &window)), std::vector<bool>(4, c.given))
          << "valid " << c.valid << " length " << c.length << " block " << c.blk << " page " << c.page;
    }
    EXPECT_TRUE(r.host.Errors().empty());
  }
}

TEST(VeltrinV2, ReadsTheCountsOfTheLeadingPartitionsFromTheFifthOn) {
  CarrierRig r;
  r.host.SetValue("QMP Partition 5 validpagecnt", 64);
  r.host.SetValue("QMP Partition 6 validpagecnt", 64);
  std::vector<Part> parts;
  // The first six partitions lie back to back, ten blocks each: the last of them is 50 to 59. The
  // unused entry after them is the hole that ends the leading run.
  for (u32 n = 0; n < 6; ++n) parts.push_back({10 * n, 10 * n + 9, 5});
  parts.push_back(kUnusedPart);
  parts.push_back({100, 109, 5});
  BBMgr_VeltrinMPF_V2* s = static_cast<BBMgr_VeltrinMPF_V2*>(r.Build(0xDD, parts, {}));
  ASSERT_NE(s, nullptr);
  // Counting stops at the hole, so the partition behind it is not among the used ones and its
  // count is not looked up either.
  EXPECT_EQ(s->m_dwUsedPartitions, 6u);
  std::vector<std::string> counts;
  for (const auto& name : r.host.SettingLookups())
    if (name.find("validpagecnt") != std::string::npos) counts.push_back(name);
  EXPECT_EQ(counts, (std::vector<std::string>{"QMP Partition 5 validpagecnt", "QMP Partition 6 validpagecnt"}));
  // Partition 8 follows a hole.
  EXPECT_EQ(r.ErrorTexts(), std::vector<std::string>{"Parameter out of range: QMP Partition 8 Start "});
}

TEST(VeltrinV2, MissingCountIsReportedByName) {
  CarrierRig r;
  // Build still returns a scheme when the count is missing; the fault shows up in the error list
  // and not as a null pointer.
  ASSERT_NE(r.Build(0xDD, {{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 39, 5}, {40, 49, 5}}, {}), nullptr);
  EXPECT_EQ(r.ErrorTexts(), std::vector<std::string>{"Missing parameter: QMP Partition 5 validpagecnt"});
}

// ---- mixed on-chip correction ------------------------------------------------------------

TEST(MixedEcc, OnChipCorrectionFromTheSecondPartitionOn) {
  struct Row {
    std::vector<Part> parts;
    std::vector<std::pair<int, int>> states;  // block, expected state
    std::vector<std::string> errors;
  };
  // The state changes at the Start of the second partition and holds up to the end of the device.
  // With Start 32, block 31 gives 0 and block 32 gives 0xF. With a single partition nothing
  // switches on. In the last row the second Start is 5, so block 5 gives 0xF although the first
  // partition begins only at 10.
  const std::vector<Row> rows = {
      {{{0, 31, 20}, {32, 99, 50}}, {{0, 0}, {31, 0}, {32, 0xF}, {2047, 0xF}}, {}},
      {{{0, 99, 50}}, {{0, 0}, {32, 0}, {2047, 0}}, {}},
      // A second partition from block 0 lies after a hole or over the first: refused,
      // the correction still follows its Start.
      {{kUnusedPart, {0, 99, 50}}, {{0, 0xF}, {2047, 0xF}}, {"Parameter out of range: QMP Partition 2 Start "}},
      {{{10, 99, 50}, {5, 9, 2}}, {{4, 0}, {5, 0xF}, {2047, 0xF}}, {"Parameter out of range: QMP Partition 2 Start "}},
  };
  for (const Row& row : rows) {
    CarrierRig r;
    MPFModel* s = r.Build(0x103, row.parts, {});
    ASSERT_NE(s, nullptr);
    for (const auto& st : row.states) EXPECT_EQ(s->QueryExpOnChipECCState(st.first), st.second) << st.first;
    EXPECT_EQ(r.ErrorTexts(), row.errors);
  }
}

TEST(MixedEcc, TheKitsEngineProgramsTheBootAreaWithoutCorrection) {
  CarrierRig r;
  const Geometry& g = r.drv.Geo();
  // 34 blocks reach up to image block 33, the last data block of the second partition (32 plus
  // length 2).
  std::vector<u8> img(static_cast<size_t>(34) * g.BlockBytes(), 0x3C);
  r.host.SetImage(img);
  ASSERT_NE(r.Build(0x103, {{0, 31, 30}, {32, 99, 2}}, {{}, {5}, {}, {}}), nullptr);
  r.host.SetCurrentOp(DEV_OP_PROGRAM);
  r.drv.Program();
  // Socket 1 skips its bad block 5, so the 30 boot blocks land on 0 to 4 and 6 to 30. The second
  // partition starts afresh at its own Start and takes 32 and 33, not shifted by the bad block.
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(1), Cat(Cat(Up(0, 4), Up(6, 30)), Up(32, 33)));
  EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(33), 0xF);
  EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(29), 0);
}

// ---- main-area page check ---------------------------------------------------------------

struct MaskCase {
  const char* name;
  Geometry geo;
  std::vector<std::string> settings;
  u32 first_page, pages;
  // A zero bit in a mask marks a compared bit. An 8-bit device uses the low byte of each word,
  // hence 0xFF00. On a 16-bit device three bytes from word 10 cover word 10 fully (0x0000) and the
  // low byte of word 11 (0xFF00).
  std::vector<std::pair<u32, u16>> masks;  // words whose mask is not 0xFFFF
  std::vector<std::string> log;            // the two value lines
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class PageCheck : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PageCheck, ComparesOnlyTheMarkBytes) {
  const MaskCase& c = GetParam();
  CarrierRig r(c.geo);
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  BBMgr_QMP_spBBM* s = static_cast<BBMgr_QMP_spBBM*>(r.Build(0xDB, {{0, 99, 90}}, {}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  EXPECT_EQ(s->BB_MarkGetNumPages(0), static_cast<int>(c.pages));
  const u32 words = c.geo.RawPageBytes() / c.geo.WordBytes();
  // The buffers start as 0x1234, neither blank nor a valid mask, so a main-area word that the
  // scheme fails to write is caught.
  std::vector<u16> expect(words, 0x1234), mask(words, 0x1234);
  int page = -1;
  // The first argument picks the second mark page, so the page comes back as first_page + 1.
  // Starting from -1 shows that the call really sets it.
  EXPECT_EQ(s->BB_MarkQueryPage(1, 7, page, expect.data(), mask.data()), 1);
  EXPECT_EQ(page, static_cast<int>(c.first_page + 1));
  std::vector<std::pair<u32, u16>> got;
  // The loop ends with the main area; the words of the spare area are not compared.
  for (u32 k = 0; k < c.geo.main_bytes / c.geo.WordBytes(); ++k) {
    EXPECT_EQ(expect[k], 0xFFFF) << k;
    if (mask[k] != 0xFFFF) got.push_back({k, mask[k]});
  }
  EXPECT_EQ(got, c.masks);
  const auto& log = r.host.EventLog();
  const auto at = std::find(log.begin(), log.end(), "If use the BBM specified BBM detection, then:\n");
  // The heading must be followed by three more lines, two values and a rule of dashes, before they
  // may be read through the iterator.
  ASSERT_LE(at + 4, log.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 3), c.log);
  EXPECT_EQ(at[3], std::string(46, '-') + "\n");
  EXPECT_TRUE(r.host.Errors().empty());
}

const Geometry kDev = Geometry::MT29C4G48();
const Geometry kWide{2048, 64, 2048, 64, 16, 2048, 40};
std::string Where(int loc, int bytes) {
  return "BB location in Main Area: #" + std::to_string(loc) +
         "(byte or word, depends on device, 0 based), takes #" + std::to_string(bytes) + " bytes\n";
}
// The second number is the last page itself: first page 60 with 4 pages prints 60 to 63.
std::string Pages(int a, int b) {
  return "In page #" + std::to_string(a) + " to #" + std::to_string(b) + ", (0 based) of each block\n";
}

// The default mark is one word: one byte on the 8-bit device and two on the 16-bit one. A setting
// out of bounds leaves its default in force. A first page of 63 is valid, but the default count of
// 2 would run past page 63, so it is cut to 1. Word 1023 is the last of the 1024 words in a
// 2048-byte main area, so two bytes still fit there.
INSTANTIATE_TEST_SUITE_P(
    QmpSpecialMark, PageCheck,
    ::testing::Values(
        MaskCase{"defaults_8bit", kDev, {}, 0, 2, {{0, 0xFF00}}, {Where(0, 1), Pages(0, 1)}},
        MaskCase{"three_bytes_8bit", kDev, {"BBM location in Main Area=5", "BBM bytes in Main Area=3"}, 0, 2,
                 {{5, 0xFF00}, {6, 0xFF00}, {7, 0xFF00}}, {Where(5, 3), Pages(0, 1)}},
        MaskCase{"defaults_16bit", kWide, {}, 0, 2, {{0, 0x0000}}, {Where(0, 2), Pages(0, 1)}},
        MaskCase{"odd_byte_count_16bit", kWide, {"BBM location in Main Area=10", "BBM bytes in Main Area=3"}, 0, 2,
                 {{10, 0x0000}, {11, 0xFF00}}, {Where(10, 3), Pages(0, 1)}},
        MaskCase{"pages_within_bounds", kDev, {"BBM location Page within Block=60", "BBM location Pages=4"}, 60, 4,
                 {{0, 0xFF00}}, {Where(0, 1), Pages(60, 63)}},
        MaskCase{"out_of_bound_settings_ignored", kDev,
                 {"BBM location Page within Block=64", "BBM location Pages=70", "BBM location in Main Area=4096",
                  "BBM bytes in Main Area=4097"},
                 0, 2, {{0, 0xFF00}}, {Where(0, 1), Pages(0, 1)}},
        MaskCase{"kept_count_cut_to_the_block", kDev, {"BBM location Page within Block=63"}, 63, 1, {{0, 0xFF00}},
                 {Where(0, 1), Pages(63, 63)}},
        MaskCase{"bytes_up_to_the_main_area_end", kWide,
                 {"BBM location in Main Area=1023", "BBM bytes in Main Area=2"}, 0, 2, {{1023, 0x0000}},
                 {Where(1023, 2), Pages(0, 1)}}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

TEST(QmpSpecialMark, AMarkByteOtherThanFFMakesTheBlockBadOnThatSocketOnly) {
  CarrierRig r;
  ASSERT_TRUE(r.host.SetSetting("bad block detection=1"));
  std::vector<u8> page(r.drv.Geo().RawPageBytes(), 0xFF);
  page[0] = 0x00;
  // The marks must be on the device before Build, because the scan that fills the bad table runs
  // there. This one sits on page 1, the second of the two default mark pages.
  r.drv.Device().Program(2, 7, 1, page.data(), static_cast<u32>(page.size()));
  page[0] = 0xFE;
  page[1] = 0x00;  // outside the one-byte mark
  r.drv.Device().Program(0, 9, 0, page.data(), static_cast<u32>(page.size()));
  BBMgr_QMP_spBBM* s = static_cast<BBMgr_QMP_spBBM*>(r.Build(0xDB, {{0, 99, 90}}, {}));
  ASSERT_NE(s, nullptr);
  // The table has one entry per block with one bit per socket: socket 2 gives 0x4, socket 0 gives
  // 0x1.
  EXPECT_EQ(s->m_BBTable[7], 0x4);
  EXPECT_EQ(s->m_BBTable[9], 0x1);
  EXPECT_EQ(r.drv.BadMap()[7], 0x4);
  EXPECT_EQ(r.Map(7), (std::vector<u32>{7, 7, 8, 7}));
  // Socket 0 steps over its own bad block 9 to 10. Socket 2 also gets 10, but because its bad
  // block 7 has shifted its walk by one since logical 7.
  EXPECT_EQ(r.Map(9), (std::vector<u32>{10, 9, 10, 9}));
  EXPECT_EQ(r.InvariantFaults({{0, 99, 90}}), std::vector<std::string>{});
}

// ---- XOR remapping -----------------------------------------------------------------------

struct RemapCase {
  const char* name;
  Geometry geo;
  // In these rows the offset is 512 MiB less the device size: 0 for 512 MiB, 0x10000000 for 256
  // MiB and 0x18000000 for 128 MiB.
  u32 start_offset;
  std::vector<std::pair<u32, u32>> device_to_remapped;
};
void PrintTo(const RemapCase& c, std::ostream* os) { *os << c.name; }

class Remap : public ::testing::TestWithParam<RemapCase> {};

TEST_P(Remap, ConvertsBothWaysAndBackToTheSameBlock) {
  const RemapCase& c = GetParam();
  CarrierRig r(c.geo);
  ConsoleClear();
  auto* s = static_cast<BBMgr_ZK310_Broadcom*>(r.Build(0x56, {{0, 99, 90}}, {}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_dwStartOffset, c.start_offset);
  char line[80];
  // The offset is padded with spaces to four characters, so 0 prints as "0x   0" and the larger
  // values print unpadded.
  std::snprintf(line, sizeof line, "m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", c.geo.blocks, c.start_offset);
  EXPECT_NE(ConsoleText().find(line), std::string::npos) << line;
  for (const auto& dr : c.device_to_remapped) {
    EXPECT_EQ(s->ToRemapped(dr.first), dr.second) << dr.first;
    EXPECT_EQ(s->ToDeviceBlock(dr.second), dr.first) << dr.second;
  }
  // The named pairs are samples; this loop proves the round trip for every block of the device.
  // The assertion stops at the first mismatch instead of printing thousands.
  for (u32 d = 0; d < c.geo.blocks; ++d) ASSERT_EQ(s->ToDeviceBlock(s->ToRemapped(d)), d) << d;
}

// The pairs follow from one XOR per device: 0x7F0 for the first, 0x7E0 for the second, 0x3E0 for
// the third. This reverses the order of the block groups and keeps the order inside a group. For
// example 2035 is 0x7F3, and 0x7F3 XOR 0x7F0 is 3. A group is 16 blocks on the first device and 32
// on the other two.
INSTANTIATE_TEST_SUITE_P(
    ZK310, Remap,
    ::testing::Values(
        RemapCase{"this_device_512MiB", kDev, 0, {{2032, 0}, {2035, 3}, {2016, 16}, {15, 2047}, {0, 2032}}},
        RemapCase{"device_256MiB", {2048, 64, 2048, 64, 8, 2048, 40}, 0x10000000, {{0, 2016}, {31, 2047}, {32, 1984}}},
        RemapCase{"device_128MiB", {1024, 64, 2048, 64, 8, 1024, 40}, 0x18000000, {{0, 992}, {31, 1023}, {32, 960}}}),
    [](const ::testing::TestParamInfo<RemapCase>& i) { return std::string(i.param.name); });

TEST(ZK310, ConvertedListsAreSortedAndThePartitionsWalkedInRemappedNumbering) {
  CarrierRig r;
  ConsoleClear();
  auto* s = static_cast<BBMgr_ZK310_Broadcom*>(r.Build(0x56, {{0, 99, 90}}, {{2032, 2035}, {5, 2040}, {}, {}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::vector<u32>(s->m_dwRemappedBadBlk[0].get(), s->m_dwRemappedBadBlk[0].get() + 2), (std::vector<u32>{0, 3}));
  // Device blocks 5 and 2040 convert to 2037 and 8. The ascending input comes out descending, so
  // the converted list has to be sorted again before a walk can use it.
  EXPECT_EQ(std::vector<u32>(s->m_dwRemappedBadBlk[1].get(), s->m_dwRemappedBadBlk[1].get() + 2), (std::vector<u32>{8, 2037}));
  EXPECT_EQ(r.Map(0), (std::vector<u32>{2033, 2032, 2032, 2032}));
  // Socket 0 lacks remapped blocks 0 and 3, so its good ones run 1, 2, 4. Logical 2 therefore
  // takes remapped 4, which is device block 2036.
  EXPECT_EQ(r.Map(2), (std::vector<u32>{2036, 2034, 2034, 2034}));
  EXPECT_EQ(r.Map(3), (std::vector<u32>{2037, 2035, 2035, 2035}));
  EXPECT_EQ(r.Map(8), (std::vector<u32>{2042, 2041, 2040, 2040}));
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_TRUE(r.host.Errors().empty());
  EXPECT_NE(ConsoleText().find("m_dev_blocks = 2048, m_dwStartOffset = 0x   0\n"), std::string::npos);
  // Increasing in the numbering the partitions are walked in.
  MapView v = KitMapView(r.drv, {{0, 99}});
  // Device numbers fall at each group border: with no bad blocks logical 15 is block 2047 and
  // logical 16 is block 2016. Comparing them directly would report a fault where there is none, so
  // they are first put back into walk order.
  v.walk_order = [s](u32 phys) { return s->ToRemapped(phys); };
  EXPECT_EQ(MapInvariantFaults(v), std::vector<std::string>{});
}

}  // namespace
