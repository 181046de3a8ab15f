// Partition layouts and settings a scheme cannot serve without leaving part of
// the image unwritten: each fails every socket at power-up with the scheme's
// text, before anything is programmed, and no socket passes without the image
// blocks that carry data.
#include <gtest/gtest.h>

#include <memory>

#include "TraceHost.h"

using namespace schemekit;
using namespace tracehost;

namespace {

const Part kUnused{kNo, kNo, 0};

// The sixteen partitions under `prefix`, numbered from 1: the given ones, the
// rest unused; `extra` appended to every partition (an attribute setting).
std::vector<std::string> Qmp(const std::vector<Part>& parts, const std::string& extra = "",
                             const std::string& prefix = "QMP") {
  std::vector<std::string> s;
  for (u32 n = 0; n < 16; ++n) {
    const std::string p = prefix + " Partition " + std::to_string(n + 1) + " ";
    const Part q = n < parts.size() ? parts[n] : kUnused;
    s.push_back(p + "Start=" + std::to_string(q.start));
    s.push_back(p + "End=" + std::to_string(q.end));
    s.push_back(p + "Length=" + std::to_string(q.length));
    if (!extra.empty()) s.push_back(p + extra);
  }
  return s;
}

// "PYR Partition" settings: {Start, End, Size, ID} per partition from 1.
std::vector<std::string> Pyr(const std::vector<std::vector<u32>>& parts) {
  std::vector<std::string> s;
  for (size_t n = 0; n < 16; ++n) {
    const std::string p = "PYR Partition " + std::to_string(n + 1) + " ";
    const std::vector<u32> q = n < parts.size() ? parts[n] : std::vector<u32>{kNo, kNo, 0, 0};
    s.push_back(p + "Start=" + std::to_string(q[0]));
    s.push_back(p + "End=" + std::to_string(q[1]));
    s.push_back(p + "Size=" + std::to_string(q[2]));
    s.push_back(p + "ID=" + std::to_string(q[3]));
  }
  return s;
}

std::vector<std::string> Mbbs(const std::vector<MbbsPart>& parts) { return MbbsSettings(parts); }

std::vector<std::string> Without(std::vector<std::string> s, const std::string& name) {
  for (auto it = s.begin(); it != s.end(); ++it)
    if (it->rfind(name + "=", 0) == 0) {
      s.erase(it);
      break;
    }
  return s;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An image of 100 blocks whose data blocks carry a unique page 0; every other
// page is erased.
std::shared_ptr<simhost::SparseImage> Image(const Geometry& g, const std::vector<u32>& data) {
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{100} * g.BlockBytes();
  for (u32 b : data) {
    std::vector<u8> page(g.main_bytes, 0);
    for (u32 i = 0; i < page.size(); ++i) page[i] = static_cast<u8>(b * 7 + i);
    img->extents[u64{b} * g.BlockBytes()] = page;
  }
  return img;
}

struct RefusalCase {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  std::vector<u32> data;  // image blocks the settings mean to carry data
  const char* reason;     // the error raised and every socket's failure line
  Geometry geo = Geometry::MT29C4G48();
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, FailEverySocketBeforeProgrammingAndLoseNothingOnAPassingOne) {
  const RefusalCase& c = GetParam();
  Rig r(c.geo);
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s)) << s;
  r.host.SetSparseImage(Image(r.drv.Geo(), c.data));
  int notify = 0;
  ASSERT_NE(r.Up(c.id, {}, &notify), nullptr);
  r.drv.Program();

  // The scheme answers that no socket is left.
  EXPECT_NE(notify, 0);
  // No socket that passes lacks an image block that carries data.
  for (int d = 0; d < 4; ++d) {
    if (r.Failed() & (1u << d)) continue;
    for (u32 b : c.data) {
      u32 phys[4];
      r.drv.Translate(b, phys);
      const std::vector<u8> want = r.drv.ImagePage(b, 0);
      const bool found = phys[d] < r.drv.Geo().blocks && r.drv.Device().Page(d, phys[d], 0) == want;
      EXPECT_TRUE(found) << "DUT " << d << " passes without image block " << b;
    }
  }
  EXPECT_EQ(r.Failed(), 0xF);
  const auto errors = r.host.ErrorTexts(553);
  EXPECT_NE(std::find(errors.begin(), errors.end(), c.reason), errors.end()) << c.reason;
  u32 lines = 0;
  for (const auto& l : r.host.EventLog()) lines += l == c.reason;
  EXPECT_EQ(lines, 4u);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << "DUT " << d;
}

const std::vector<u32> k100 = Up(0, 99);

INSTANTIATE_TEST_SUITE_P(
    Layouts, Refusals,
    ::testing::Values(
        // Partition 3's image blocks 20 .. 24 lie after the hole, which switches
        // everything from block 10 on off.
        RefusalCase{"hole", 0xBE, Qmp({{0, 19, 10}, kUnused, {20, 29, 5}}), Cat(Up(0, 9), Up(20, 24)),
                    "Parameter out of range: QMP Partition 3 Start "},
        // Partition 2's blocks 0 .. 4 lie below partition 1.
        RefusalCase{"below_the_one_before", 0x103, Qmp({{10, 19, 5}, {0, 9, 5}}), Cat(Up(10, 14), Up(0, 4)),
                    "Parameter out of range: QMP Partition 2 Start "},
        RefusalCase{"overlap", 0x99, Qmp({{0, 49, 40}, {30, 79, 40}}), Up(0, 69),
                    "Parameter out of range: QMP Partition 2 Start "},
        RefusalCase{"overlap_generic", 0x74, Qmp({{0, 49, 40}, {30, 79, 40}}), Up(0, 69),
                    "Parameter out of range: QMP Partition 2 Start "},
        RefusalCase{"length_above_size", 0x1A, Qmp({{0, 9, 12}}), Up(0, 11), "Partition Length is invalid value."},
        RefusalCase{"length_above_size_generic", 0x74, Qmp({{0, 9, 12}}), Up(0, 11),
                    "Partition Length is invalid value."},
        RefusalCase{"end_past_the_device", 0xD9, Qmp({{0, 2048, 100}}), k100,
                    "Partition End Address exceeds device size."},
        RefusalCase{"end_unused_mark_on_a_used_partition", 0x9A, Qmp({{0, kNo, 100}}), k100,
                    "Partition End Address exceeds device size."},
        RefusalCase{"no_settings", 0x1A, {}, k100, "Missing parameter: QMP Partition 1 Start"},
        RefusalCase{"one_end_missing", 0x74, Without(Qmp({{0, 99, 100}}), "QMP Partition 1 End"), k100,
                    "Missing parameter: QMP Partition 1 End"},
        RefusalCase{"unused_partition_setting_missing", 0xBE, Without(Qmp({{0, 99, 100}}), "QMP Partition 16 Length"),
                    k100, "Missing parameter: QMP Partition 16 Length"},
        RefusalCase{"imp_setting_missing", 0x88, Without(Qmp({{0, 99, 100}}, "", "IMP"), "IMP Partition 2 Start"),
                    k100, "Missing parameter: IMP Partition 2 Start"},
        // The two table blocks 2046 and 2047 lie in no partition's image data.
        RefusalCase{"kla_tables_outside_the_data", 0x139,
                    With(Qmp({{0, 99, 100}}, "Attribute=4294967295"), {"Version Number=1"}), k100,
                    "Parameter out of range: QMP Partition End "},
        RefusalCase{"kla_on_a_16_bit_bus", 0x139,
                    With(Qmp({{0, 99, 100}, {2046, 2047, 2}}, "Attribute=4294967295"), {"Version Number=1"}), k100,
                    "16 bit width is not supported!", Geometry{2048, 64, 4096, 224, 16, 2048, 40}},
        RefusalCase{"kla_attribute_missing", 0x139, With(Qmp({{0, 99, 100}}), {"Version Number=1"}), k100,
                    "Missing parameter: QMP Partition 1 Attribute"},
        // Head B would take partition 17.
        RefusalCase{"vimg_heads_in_partition_16", 0x4B,
                    With(Qmp({{0, 99, 100}}), {"VIMG: BlockHeadStartPartition=16"}), k100,
                    "Parameter out of range: VIMG: BlockHeadStartPartition "},
        // Partition 5 of the valid-page-count scheme names no count for its last block.
        RefusalCase{"valid_page_count_missing", 0xDD,
                    With(Qmp({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}, {30, 39, 5}, {40, 49, 5}}),
                         {"QMP Partition 1 validpagecnt=320", "QMP Partition 2 validpagecnt=320",
                          "QMP Partition 3 validpagecnt=320", "QMP Partition 4 validpagecnt=320"}),
                    Up(40, 44), "Missing parameter: QMP Partition 5 validpagecnt"},
        // The replacement partition's image blocks would go to the replacement blocks.
        RefusalCase{"pyr_replacement_partition_with_data", 0x12C,
                    Pyr({{0, 1, 1, 0x4D42}, {2, 3, 2, 1}, {4, 29, 4, 0x534F}, {30, 39, 0, 0x524F}, {40, 99, 5, 2}}),
                    Up(4, 7), "Parameter out of range: PYR Partition 5 Size "},
        RefusalCase{"pyr_end_past_the_device", 0x12C,
                    Pyr({{0, 1, 1, 0x4D42}, {2, 3, 2, 1}, {4, 29, 4, 0x534F}, {30, 39, 0, 0x524F}, {40, 2048, 0, 2}}),
                    Up(4, 7), "Partition End Address exceeds device ID."},
        RefusalCase{"pyr_id_missing", 0x12C,
                    Without(Pyr({{0, 1, 1, 0x4D42}, {2, 3, 2, 1}, {4, 29, 4, 0x534F}, {30, 39, 0, 0x524F},
                                 {40, 99, 0, 2}}),
                            "PYR Partition 9 ID"),
                    Up(4, 7), "Missing parameter: PYR Partition 9 ID"},
        // A table of 2048 blocks does not fit a 512-byte page.
        RefusalCase{"uboot_table_past_one_page", 0xB8, Qmp({{0, 99, 100}}), k100,
                    "Bad block manager does not support creating tables larger than 1 page.",
                    Geometry{2048, 32, 512, 16, 8, 2048, 40}},
        // The multi-strategy schemes: groups 0, 1 and 2 .. 15 by default.
        RefusalCase{"mbbs_length_above_size", 0xF3, Mbbs({{0, 3, 2}, {2, 4, 4}, {6, 2, 94}}), Up(0, 7),
                    "Partition size too small for data."},
        RefusalCase{"mbbs_overlap", 0xF3, Mbbs({{0, 2, 2}, {2, 4, 4}, {4, 2, 94}}), Up(0, 5), "Partition overlap."},
        RefusalCase{"mbbs_end_past_the_device", 0xF3, Mbbs({{0, 2, 2}, {2, 4, 4}, {6, 2, 2100}}), Up(0, 7),
                    "Partition End Address exceeds device size."},
        // The last block of partition 1 would pair with the block after its End.
        RefusalCase{"mbbs_odd_pairs", 0xF3, Mbbs({{0, 2, 2}, {2, 3, 3}, {6, 2, 94}}), Up(0, 7),
                    "BBS 2 must be aligned to 2."},
        RefusalCase{"mbbs_group_boundaries", 0xF3,
                    With(Mbbs({{0, 2, 2}, {2, 4, 4}, {6, 2, 94}}),
                         {"ALG_MBBS: BBS 0 partition=3", "ALG_MBBS: BBS 1 partition=3"}),
                    Up(0, 7), "BBS Partition index error."},
        // Its table pages need 2048-byte main areas.
        RefusalCase{"mbbs_bch4_on_this_device", 0xF9, Mbbs({{0, 3, 3}, {3, 3, 97}}), Up(0, 5),
                    "This BBM only support large page device."},
        RefusalCase{"mbbs_bch4_table_area", 0xF9,
                    With(Mbbs({{0, 3, 3}, {3, 3, 97}}), {"BB-Table reserved block number=1"}), Up(0, 5),
                    "BB-Table location or reserved block number error.", Geometry{2048, 64, 2048, 64, 8, 2048, 40}},
        // Two image blocks would land on one physical block.
        RefusalCase{"v21_overlap", 0x73, V21({{0, 59, 50}, {50, 99, 50}}), k100,
                    "Parameter out of range: QMP Partition 1 Start "},
        RefusalCase{"v21_in_place_overlap", 0xB6, V21({{0, 59, 50}, {50, 99, 50}}), k100,
                    "Parameter out of range: QMP Partition 1 Start "},
        RefusalCase{"v21_no_settings", 0x73, {}, k100, "Missing parameter: QMP Max Partitions"},
        RefusalCase{"v21_no_partitions", 0x73, V21({}), k100, "Image Error: Number of Partitions set to 0."},
        RefusalCase{"v21_partition_setting_missing", 0x12A, Without(V21({{0, 99, 100}}), "QMP Partition 0 Length"),
                    k100, "Missing parameter: QMP Partition 0 Length"},
        RefusalCase{"v21_offset_not_at_a_block", 0x73, V21({{0, 99, 100}}, 1000), k100,
                    "This algorithm only supports data beginning at a block offset."},
        // The table carriers of the model answer its refusal themselves.
        RefusalCase{"m7000_hole", 0x75, Qmp({{0, 19, 10}, kUnused, {20, 29, 5}}, "", "SMP"),
                    Cat(Up(0, 9), Up(20, 24)), "Parameter out of range: SMP Partition 3 Start "},
        RefusalCase{"tavo_hole", 0x134, Qmp({{0, 19, 10}, kUnused, {20, 29, 5}}), Cat(Up(0, 9), Up(20, 24)),
                    "Parameter out of range: QMP Partition 3 Start "},
        RefusalCase{"bch18_stm_hole", 0x13F, Qmp({{0, 19, 10}, kUnused, {20, 29, 5}}, "Attribute=4294967295"),
                    Cat(Up(0, 9), Up(20, 24)), "Parameter out of range: QMP Partition 3 Start "},
        RefusalCase{"nfc_table_length_above_size", 0xA0, Qmp({{0, 9, 12}}), Up(0, 11),
                    "Partition Length is invalid value."},
        RefusalCase{"zv_hole", 0x13A, Qmp({{0, 19, 10}, kUnused, {20, 29, 5}}, "Attribute=4294967295"),
                    Cat(Up(0, 9), Up(20, 24)), "Parameter out of range: QMP Partition 3 Start "},
        RefusalCase{"zv_attribute_missing", 0x13A, Qmp({{0, 99, 100}}), k100,
                    "Missing parameter: QMP Partition 1 Attribute"},
        RefusalCase{"v21_end_past_the_device", 0x13C,
                    With(V21({{0, 2048, 100}}), {"QMP Partition 0 Attribute=4294967295"}), k100,
                    "Partition End Address exceeds device size."}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// Without its table buffers the U-Boot scheme would write no tables.
TEST(Refusals, UbootWithoutItsBuffersFailsEverySocket) {
  Rig r;
  for (const auto& s : Qmp({{0, 99, 100}})) ASSERT_TRUE(r.host.SetSetting(s));
  r.host.FailAllocationAfter(1);  // the blank page only
  ASSERT_NE(r.drv.Construct(0xB8), nullptr);
  r.host.FailAllocationAfter(-1);
  r.drv.Initialize();
  r.drv.PowerUp();
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Not Enough Available memory."});
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("Not Enough Available memory."));
}

// A socket whose block map the host cannot give would get none of the image:
// every socket fails before anything is programmed.
TEST(Refusals, WithoutTheSocketMapsEverySocketFails) {
  const struct {
    u32 id;
    std::vector<std::string> settings;
  } cases[] = {{0x9, {}}, {0x38, {}}, {0x2B, {}}, {0x1A, Qmp({{0, 99, 100}})}, {0x73, V21({{0, 99, 100}})}};
  for (const auto& c : cases) {
    Rig r;
    for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s)) << s;
    r.host.SetSparseImage(Image(r.drv.Geo(), k100));
    ASSERT_NE(r.drv.Construct(c.id), nullptr);
    r.host.FailAllocationAfter(0);
    r.drv.Initialize();
    r.host.FailAllocationAfter(-1);
    const int notify = r.drv.PowerUp();
    r.drv.Program();
    EXPECT_NE(notify, 0) << std::hex << c.id;
    EXPECT_EQ(r.Failed(), 0xF) << std::hex << c.id;
    EXPECT_TRUE(r.host.EventLogContains("No Enough memory allocated")) << std::hex << c.id;
    for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << std::hex << c.id;
  }
}

// A layout the model serves is not refused: every socket passes with every
// image block on it.
TEST(Refusals, ASoundLayoutPassesWithTheWholeImage) {
  const std::vector<u32> data = Cat(Up(0, 39), Up(50, 89));
  for (u32 id : {0xBEu, 0x74u, 0x103u}) {
    Rig r;
    for (const auto& s : Qmp({{0, 49, 40}, {50, 149, 40}})) ASSERT_TRUE(r.host.SetSetting(s));
    r.host.SetSparseImage(Image(r.drv.Geo(), data));
    ASSERT_NE(r.Up(id, {{5}, {}, {}, {60}}), nullptr);
    r.drv.Program();
    EXPECT_EQ(r.Failed(), 0) << std::hex << id;
    EXPECT_EQ(r.host.Errors().size(), 0u) << std::hex << id;
    for (int d = 0; d < 4; ++d)
      for (u32 b : data) {
        u32 phys[4];
        r.drv.Translate(b, phys);
        ASSERT_LT(phys[d], 2048u);
        EXPECT_EQ(r.drv.Device().Page(d, phys[d], 0), r.drv.ImagePage(b, 0)) << std::hex << id << " " << b;
      }
  }
}

}  // namespace
