// Skip schemes with partitions on the board, on both paths.
#include <cstring>
#include <string>

#include "OpsFixture.h"

namespace opstest {
namespace {

class SkipPartitionBoard : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  void SetSmp(const std::vector<std::array<u32, 3>>& parts) {
    Set("SMP Partition Number", static_cast<u32>(parts.size()));
    for (size_t n = 0; n < parts.size(); ++n) {
      const std::string p = "SMP Partition " + std::to_string(n + 1) + " ";
      Set(p + "Start", parts[n][0]);
      Set(p + "End", parts[n][1]);
      Set(p + "Length", parts[n][2]);
    }
  }
  simhw::BoardConfig WithBad(const std::vector<u32> (&bad)[4]) const {
    simhw::BoardConfig cfg = BoardFor(GetParam());
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    return cfg;
  }
};

// Partition 1 (blocks 0..3) keeps its gap block 3 selected. On socket 4 bad
// block 1 pushes logical 3 past the partition onto block 4, the next
// partition's first block: it gets no data there, so block 4 holds logical 4,
// programmed once.
TEST_P(SkipPartitionBoard, FirstPartitionSpillProgramsTheNextPartitionOnce) {
  SetSmp({{{0, 4 * 64 - 1, 3 * 64}}, {{4 * 64, 2048 * 64 - 1, 2 * 64}}});
  const std::vector<u8> img = MakeImage(6, 95);
  const std::vector<u32> bad[4] = {{1}, {}, {}, {}};
  Start(GetParam(), 0x95, img, WithBad(bad));
  EXPECT_EQ(ProgramAll(0, 6), 0u);
  EXPECT_EQ(VerifyAll(0, 6), 0u);
  EXPECT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(Breaches(), 0u);
  for (u32 p = 0; p < kPages; ++p) {
    ASSERT_EQ(Dut(0).ProgramCount(4, p), 1u) << p;
    ASSERT_EQ(Dut(0).ProgramCount(1, p), 0u) << p;
  }
  const std::vector<u8> b4 = ImageBlock(4), b2 = ImageBlock(2), b3 = ImageBlock(3);
  EXPECT_EQ(DevPage(0, 4, 7), std::vector<u8>(b4.begin() + 7 * kRaw, b4.begin() + 8 * kRaw));
  EXPECT_EQ(DevPage(0, 3, 7), std::vector<u8>(b2.begin() + 7 * kRaw, b2.begin() + 8 * kRaw));
  EXPECT_EQ(DevPage(1, 3, 7), std::vector<u8>(b3.begin() + 7 * kRaw, b3.begin() + 8 * kRaw));
}

// Blocks 4..7 lie between the partitions and stay selected. Blank, they need
// no block and the job passes; a page of data in block 5 fails every socket,
// saying where it lies, before anything lands off the partitions.
TEST_P(SkipPartitionBoard, DataBetweenPartitions) {
  for (u32 id : {0x78u, 0x95u})
    for (bool data : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << id << (data ? " data" : " blank"));
      settings_.clear();
      SetSmp({{{0, 4 * 64 - 1, 4 * 64}}, {{8 * 64, 2048 * 64 - 1, 4 * 64}}});
      std::vector<u8> img = MakeImage(12, 122);
      std::memset(img.data() + 4 * kBlockBytes, 0xFF, 4 * kBlockBytes);
      if (data) std::memset(img.data() + 5 * kBlockBytes + 3 * kRaw, 0x5A, 16);
      const std::vector<u32> bad[4] = {{}, {9}, {}, {}};
      Start(GetParam(), id, img, WithBad(bad));
      const u32 programmed = ProgramAll(0, 12);
      EXPECT_EQ(Breaches(), 0u);
      for (int d = 0; d < 4; ++d)
        for (u32 b = 4; b < 8; ++b) EXPECT_TRUE(Dut(d).PageErased(b, 3)) << d << "/" << b;
      if (data) {
        EXPECT_EQ(Host().ActiveDutMask(), 0);
        for (const char* line : {"Block 5 of socket 1 lies outside every partition",
                                 "Block 5 of socket 4 lies outside every partition"})
          EXPECT_TRUE(Logged(line)) << line;
        continue;
      }
      EXPECT_EQ(programmed, 0u);
      EXPECT_EQ(VerifyAll(0, 12), 0u);
      EXPECT_EQ(Host().ActiveDutMask(), 0xF);
      const std::vector<u8> b9 = ImageBlock(9);
      EXPECT_EQ(DevPage(1, 10, 7), std::vector<u8>(b9.begin() + 7 * kRaw, b9.begin() + 8 * kRaw));
    }
}

// 2048-byte pages only: on this device every socket fails at power-up with the
// reason, and nothing is programmed.
TEST_P(SkipPartitionBoard, TwoKPageSchemeIsRefused) {
  SetSmp({{{0, 0x3FFFFF, 0x100000}}});
  const std::vector<u8> img = MakeImage(2, 0xC5);
  const std::vector<u32> bad[4] = {{}, {}, {}, {}};
  Start(GetParam(), 0xC5, img, WithBad(bad));
  EXPECT_EQ(Host().ActiveDutMask(), 0);
  EXPECT_TRUE(Logged("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size."));
  EXPECT_EQ(ProgramAll(0, 2), u32{AlgorithmTypes::ALG_PROGRAM_FAIL});
  for (int d = 0; d < 4; ++d)
    for (u32 b : {0u, 1u, 2046u, 2047u}) EXPECT_TRUE(Dut(d).PageErased(b, 0)) << d << "/" << b;
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, SkipPartitionBoard, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
}  // namespace opstest
