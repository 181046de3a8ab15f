// The 4.1 variants' spare bytes and settings, and the TI X-Loader scheme's
// boot areas, file-system map and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/reserved/DclEccGenerate.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kD = 2048;
constexpr u32 kM = 4096;

schemekit::Geometry Geo(u32 img = 54) { return {kD, 64, kM, 224, 8, img, 40}; }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

// Computes the expected code from the page as programmed, so the tests check where the bytes go;
// the code itself is tested against a bit model elsewhere.
Bytes Code(const Bytes& page, u32 sector) {
  unsigned char c[3];
  ffx::DclEccBytes(DclEccGenerate(page.data() + 512 * sector, 512), c);
  return Bytes(c, c + 3);
}

// Spare bytes expected: 0xFF but for the status byte and the codes.
struct SpareCase {
  const char* name;
  std::vector<std::string> settings;
  int status;                    // -1: none
  // Both lists need the same length, because one loop index walks them together.
  std::vector<u32> ecc1, ecc2;   // spare offsets of sector j's code, j = 0..
};

TEST(FlashFX41, SettingsToSpareBytes) {
  // By default only sector 0 gets a code, stored twice; moving both offsets gives codes for all
  // eight sectors, three bytes apart. The status byte sits just before the ECC2 codes in both
  // rows. An ECC1 offset of 222 cannot hold even one code in 224 bytes, and the defaults return.
  const SpareCase cases[] = {
      {"defaults", {}, 7, {12}, {8}},
      {"both moved", {"ECC1 store from=100", "ECC2 store from=40"}, 39,
       {100, 103, 106, 109, 112, 115, 118, 121}, {40, 43, 46, 49, 52, 55, 58, 61}},
      {"ECC1 past the spare area", {"ECC1 store from=222"}, 7, {12}, {8}},
      {"hardware code", {"Hardware ECC=1"}, 3, {}, {}},
      {"status moved", {"Block Status Position=200"}, 200, {12}, {8}},
      {"no header code", {"FlashFX: Header ECC=0"}, -1, {}, {}},
  };
  for (const SpareCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo());
    // Settings must be in place before Up(), where the scheme reads them.
    r.Settings(c.settings);
    r.PatternImage(8);
    ASSERT_NE(r.Up(0xD2, Bad{}), nullptr);
    r.drv.Program(0, 8);
    for (u32 blk : {kD - 2, kD - 1}) {
      const Bytes p = r.drv.Device().Page(0, blk, 0);
      Bytes want(224, 0xFF);
      if (c.status >= 0) want[c.status] = 0x0F;
      for (u32 j = 0; j < c.ecc1.size(); ++j) {
        const Bytes code = Code(p, j);
        std::copy(code.begin(), code.end(), want.begin() + c.ecc1[j]);
        std::copy(code.begin(), code.end(), want.begin() + c.ecc2[j]);
      }
      EXPECT_EQ(Bytes(p.begin() + kM, p.end()), want) << blk;
      EXPECT_EQ(bo::GetLE32(p.data() + 8), 0x800007D0u);
    }
  }
}

TEST(FlashFX41, RepeatedRequestsGiveTheSameBytes) {
  Rig r(Geo());
  r.PatternImage(8);
  BadBlockMgr* s = r.Up(0xD2, Bad{{5}, {}, {}, {}});
  std::vector<Bytes> first;
  for (int call = 0; call < 3; ++call) {
    // Starts from the other value, so that PER_DUT afterwards proves the call set it.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    ImagePageInfo info{};
    s->PageDataGet(6, 0, mode, data, info);
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
    for (int d = 0; d < 4; ++d) {
      // Copied out, because a later call may fill the same buffers again and the comparison would
      // then see one buffer twice.
      const Bytes b(data[d], data[d] + 4320);
      if (call == 0) first.push_back(b);
      else EXPECT_EQ(b, first[d]) << call;
    }
  }
  EXPECT_NE(first[0], first[1]);  // DUT 0's map replaces block 5
}

TEST(FlashFX41Omap, SpareByteThreeAndOnChipCode) {
  Rig r(Geo());
  r.PatternImage(8);
  BadBlockMgr* s = r.Up(0xD4, Bad{});
  EXPECT_TRUE(Logged(r, "OMAP ECC result store from #2 byte of spare area, 0 based.\n"));
  // By default the first four blocks answer 0; from block 4 on, the map blocks 6 and 7 included,
  // the answer is 0x0F, one bit for each of four DUTs.
  for (int blk = 0; blk < 8; ++blk) EXPECT_EQ(s->QueryExpOnChipECCState(blk), blk < 4 ? 0 : 0x0F) << blk;
  r.drv.Program(0, 8);
  const Bytes p = r.drv.Device().Page(3, kD - 1, 0);
  Bytes want(224, 0xFF);
  // Byte 3 is the only spare byte the scheme writes; no code is placed there by software.
  want[3] = 0x00;
  EXPECT_EQ(Bytes(p.begin() + kM, p.end()), want);
}

TEST(FlashFX41Omap, CodeOffsetLimit) {
  // 199 is the last offset accepted. 200 falls back to the default 2 and, unlike 199, logs a
  // warning.
  const std::pair<u32, const char*> cases[] = {
      {199, "OMAP ECC result store from #199 byte of spare area, 0 based.\n"},
      {200, "OMAP ECC result store from #2 byte of spare area, 0 based.\n"},
  };
  for (const auto& c : cases) {
    Rig r(Geo());
    // With a block count of 0 even block 0 answers 0x0F, where the default count gives 0.
    r.Settings({"ECC store from=" + std::to_string(c.first), "OMAP ECC Block Cnt=0"});
    r.PatternImage(8);
    BadBlockMgr* s = r.Up(0xD4, Bad{});
    EXPECT_TRUE(Logged(r, c.second)) << c.first;
    EXPECT_EQ(Logged(r, "WARNNING! The value 200 of [ECC store from] is invalid, max #199 allowed\n"), c.first == 200);
    EXPECT_EQ(s->QueryExpOnChipECCState(0), 0x0F);
  }
}

// ---- TI X-Loader and FlashFX 3.0 -------------------------------------------------

constexpr u32 kTi = 0x8D;
constexpr u32 kTiImage = 210;  // F 165 + 5 file-system blocks + 40 reserved

// Image 1 takes blocks 0 to 51 with 52 as its slack, image 2 takes 53 to 108 with 109 to 164. The
// file system has 165 to 169, and the two map blocks bring the count to 172.
TEST(TiXLoader, DefaultsWithholdTheSlack) {
  Rig r(Geo(kTiImage));
  BadBlockMgr* s = r.Up(kTi, Bad{});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_TRUE(Logged(r, "1st ptn, start at blk #0, total #52 blks\n"));
  EXPECT_TRUE(Logged(r, "2nd ptn, start at blk #53, total #56 blks\n"));
  EXPECT_TRUE(Logged(r, "FFX ptn, start at blk #165\n"));
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(s->NumBlocksProgGet(), 172u);
  EXPECT_EQ(s->NumBlocksReadGet(), 170u);
  for (u32 b = 0; b < 172; ++b) {
    const bool slack = b == 52 || (b >= 109 && b < 165);
    EXPECT_EQ(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b), !slack) << b;
  }
  // A slack block has no image data of its own and maps to 0 on each DUT.
  EXPECT_EQ(r.Map(52), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(r.Map(170), (std::vector<u32>{kD - 2, kD - 2, kD - 2, kD - 2}));
  EXPECT_EQ(r.Map(166), (std::vector<u32>{166, 166, 166, 166}));
}

TEST(TiXLoader, BootImagesSkipInsideTheirAreas) {
  Rig r(Geo(kTiImage));
  // Each image absorbs bad blocks only in its own area. DUT 2 passes although the slack block 52
  // is bad, because image 1 has no bad block and does not need it.
  r.Up(kTi, Bad{{10}, {10, 53}, {52, 60}, {10, 20}});
  // DUT 1: 53 counts for image 2. DUT 3: two bad blocks for one slack block.
  EXPECT_EQ(r.Failed(), 0x8);
  // These messages number the DUTs from the other end: index 3 is DUT1 here, and in the tests
  // below index 2 is DUT2 and index 0 is DUT4.
  EXPECT_TRUE(Logged(r, "There are too many bad blocks in Image 1 on the device need:2 blocks of padding on DUT1"));
  EXPECT_EQ(r.Map(9)[0], 9u);
  EXPECT_EQ(r.Map(10)[0], 11u);
  EXPECT_EQ(r.Map(51)[0], 52u);
  EXPECT_EQ(r.Map(53)[1], 54u);
  EXPECT_EQ(r.Map(108)[1], 109u);
  EXPECT_EQ(r.Map(59)[2], 59u);
  EXPECT_EQ(r.Map(60)[2], 61u);
  EXPECT_EQ(r.Map(108)[2], 109u);
}

TEST(TiXLoader, BadImage2StartWithItsPaddingUsedUpFails) {
  Rig r(Geo(kTiImage));
  // Image 2 then covers 53 to 152, leaving 153 to 164 as padding. Twelve bad blocks just fit and
  // move logical 53 to 65; the thirteenth is one too many.
  r.Settings({"TI Partition: 2nd Image Code Size (blocks)=100"});  // P2 = 12
  Bad bad;
  bad[2] = schemerig::Blocks(53, 13);  // S2 and 12 more
  bad[3] = schemerig::Blocks(53, 12);
  r.Up(kTi, bad);
  EXPECT_EQ(r.Failed(), 0x4);
  EXPECT_TRUE(Logged(r, "There are too many bad blocks in Image 2 on the device need:13 blocks of padding on DUT2"));
  EXPECT_EQ(r.Map(53)[3], 65u);
}

TEST(TiXLoader, FileSystemMapPage) {
  Rig r(Geo(kTiImage));
  BadBlockMgr* s = r.Up(kTi, Bad{{}, {1000}, {}, {}});
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(1000)[1], kD - 3);
  const auto* ti = s;
  (void)ti;
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
  unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
  ImagePageInfo info{};
  s->PageDataGet(170, 0, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  const u8* p = data[1];
  // 1839 is 2048 - 165 - 44: the device less the boot areas and the reserved blocks. Eight ones
  // are even, so bit 31 is set.
  EXPECT_EQ(bo::GetLE32(p + 8), 0x8000072Fu);  // 1839, eight ones
  EXPECT_EQ(bo::GetLE16(p + 12), 0x8000);       // 262144 truncated to 0
  EXPECT_EQ(bo::GetLE16(p + 26), 0x002C);       // Q 44, three ones
  EXPECT_EQ(bo::GetLE32(p + 32), 0x7FFFFFFFu);
  // The map counts from the start of the file system: 1000 - 165 = 835. It sits in entry 2, after
  // the two entries of the map pair.
  EXPECT_EQ(bo::GetLE32(p + 40), 835u);         // five ones: bit 31 clear
  EXPECT_EQ(bo::GetLE32(p + 44), 0xFFFFFFFFu);
  EXPECT_EQ(bo::GetLE32(data[0] + 40), 0xFFFFFFFFu);
}

TEST(TiXLoader, BootBadBlocksStayOutOfTheFileSystemMap) {
  Rig r(Geo(kTiImage));
  BadBlockMgr* s = r.Up(kTi, Bad{{30, 170, 1000}, {}, {}, {}});
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(170)[0], kD - 2);  // logical 170 is map copy 0
  EXPECT_EQ(s->NumBlocksReadGet(), 170u);
  EXPECT_EQ(r.Map(169)[0], 169u);
  // The bad block 170 comes first and takes kD - 3, so 1000 gets the next one down. Block 30 uses
  // up no reserved block, as image 1 absorbs it.
  EXPECT_EQ(r.Map(1000)[0], kD - 4);
  BadBlockMgr::DATA_MODE_E mode;
  unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
  ImagePageInfo info{};
  s->PageDataGet(170, 0, mode, data, info);
  // 170 -> 5 and 1000 -> 835, each with its parity bit; 30 is not listed.
  EXPECT_EQ(bo::GetLE32(data[0] + 40), 0x80000005u);
  EXPECT_EQ(bo::GetLE32(data[0] + 44), 835u);
  EXPECT_EQ(bo::GetLE32(data[0] + 48), 0xFFFFFFFFu);
}

// Blocks 0 to 3 lie below image 1 and have no padding. With 2 bad, logical 3 would need block 4,
// where the image starts, so a single bad block fails the DUT.
TEST(TiXLoader, BlocksBelowImage1MustNotRunIntoIt) {
  Rig r(Geo(kTiImage));
  r.Settings({"TI Parition: 1st Image Start Block=4", "TI Partition: 1st Image Code Size (blocks)=40"});
  r.Up(kTi, Bad{{2}, {}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x1);
  EXPECT_TRUE(Logged(r, "There are too many bad blocks in Image 1 on the device need:1 blocks of padding on DUT4"));
}

TEST(TiXLoader, AreasOutOfOrderOrTooLargeAreRefused) {
  // The sizes are chosen close to the limit: image 1 with 54 blocks would cover 53, and image 2
  // with 113 would end at 166, past 165. In 32 bits, 4294967295 + 52 wraps to 51 and would seem to
  // lie below image 2.
  const std::vector<std::vector<std::string>> cases = {
      {"TI Partition: 2nd Image Start Block=0"},                       // S2 below S1's end
      {"TI Partition: 1st Image Code Size (blocks)=54"},               // image 1 into image 2
      {"TI Partition: 2nd Image Code Size (blocks)=113"},              // image 2 into the file system
      {"TI Partition: FS Image Start Block=2008"},                     // file system in the reserved area
      {"TI Parition: 1st Image Start Block=4294967295"},               // sizes would wrap
  };
  for (const auto& c : cases) {
    Rig r(Geo(kTiImage));
    r.Settings(c);
    int notify = 0;
    BadBlockMgr* s = r.Up(kTi, Bad{}, &notify);
    EXPECT_EQ(r.Failed(), 0xF) << c[0];
    EXPECT_EQ(notify, 1);
    EXPECT_EQ(s->NumBlocksProgGet(), 0u);
    ASSERT_FALSE(r.host.ErrorsWith(553).empty());
    EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Image 1 followed by 2 then File System") << c[0];
    r.drv.Destroy();
    EXPECT_EQ(r.host.LiveAllocations(), 0u);
  }
  // An image that ends before the file system's map blocks.
  Rig r(Geo(200));
  r.Up(kTi, Bad{});
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Parameter out of range: image blocks ");
}

}  // namespace
