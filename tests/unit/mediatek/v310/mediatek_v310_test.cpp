// The V310 layout: the IM file refused or used, the remap tables as the image's
// list of physical blocks gives them, the generated pages in 528-byte sectors,
// the re-mark block and the recognition of programmed devices.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "MtkImImage.h"
#include "Rig.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/mediatek/BBMgr_MTK_RFN_V310.h"

using namespace schemekit;
using namespace schemerig;
using mtkim::ImFile;

namespace {

constexpr u32 kRaw = 4096 + 224;
constexpr u32 kBlockRaw = kRaw * 64;

std::vector<u8> Image(const ImFile& f, u32 blocks = ImFile::kSmallBlocks) {
  std::vector<u8> img(static_cast<size_t>(blocks) * kBlockRaw);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 13 + i / kRaw);
  for (const mtkim::Laid& l : f.Lays()) {
    const size_t at = static_cast<size_t>(l.block) * kBlockRaw + static_cast<size_t>(l.page) * kRaw + l.offset;
    if (at + l.bytes.size() <= img.size()) std::memcpy(&img[at], l.bytes.data(), l.bytes.size());
  }
  return img;
}

struct V310 : Rig {
  explicit V310(const ImFile& f, u32 blocks = ImFile::kSmallBlocks) : Rig(Geo(blocks)) { host.SetImage(Image(f, blocks)); }
  static Geometry Geo(u32 blocks) {
    Geometry g = Geometry::MT29C4G48();
    g.img_blocks = blocks;
    return g;
  }
  BBMgr_MTK_RFN_V310* S() { return static_cast<BBMgr_MTK_RFN_V310*>(drv.Scheme()); }
  bool Raised(const std::string& text) const {
    for (const auto& e : host.Errors())
      if (e.code == 553 && e.text == text) return true;
    return false;
  }
  // The page handed to DUT d and whether the mode was per socket.
  std::vector<u8> Page(u32 blk, u32 page, int d, bool* per_dut = nullptr) {
    // A window of the one image page, as the engine would hand it.
    window_ = ImageRaw(blk, page);
    ImagePageInfo info{};
    info.beg_data_p = window_.data();
    info.end_data_p = window_.data() + kRaw - 1;
    info.beg_offset = (blk * 64 + page) * kRaw;
    BadBlockMgr::DATA_MODE_E mode{};
    unsigned char* data[4] = {};
    S()->PageDataGet(blk, page, mode, data, info);
    if (per_dut) *per_dut = mode == BadBlockMgr::DATA_MODE_PER_DUT;
    return data[d] ? std::vector<u8>(data[d], data[d] + kRaw) : std::vector<u8>{};
  }
  std::vector<u8> window_;
  std::vector<u8> ImageRaw(u32 blk, u32 page) const {
    const auto& img = host.Image();
    const size_t at = static_cast<size_t>(blk) * kBlockRaw + static_cast<size_t>(page) * kRaw;
    return std::vector<u8>(img.begin() + static_cast<long>(at), img.begin() + static_cast<long>(at + kRaw));
  }
};

u32 Le32(const std::vector<u8>& p, size_t at) {
  return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<u32>(p[at + 3]) << 24;
}

// ---- parser --------------------------------------------------------------------

struct FileCase {
  const char* name;
  void (*edit)(ImFile&);
  const char* text;  // 553 raised
  bool refused;
};

const FileCase kFiles[] = {
    {"valid", [](ImFile&) {}, nullptr, false},
    {"feature set", [](ImFile& f) { f.feature = 1; }, "IM File is not supported", false},
    {"FDM version", [](ImFile& f) { f.fdm = 0x400; }, "IM File is not supported", false},
    {"ECC version 2", [](ImFile& f) { f.ecc = 2; }, "IM File is not supported", false},
    {"IMEX version", [](ImFile& f) { f.imex = 2; }, "IM File is not supported", false},
    {"page size", [](ImFile& f) { f.page_size = 2048; }, "IM File is unmatch with device", true},
    {"block size", [](ImFile& f) { f.block_size = 128; }, "IM File is unmatch with device", true},
    {"bus width", [](ImFile& f) { f.io_width = 16; }, "IM File is unmatch with device", true},
    {"table beyond the image", [](ImFile& f) { f.image_at = 0x7FFFFFF0u; }, "IM File Error.\n", true},
    {"boot count", [](ImFile& f) { f.boot.resize(9, {0, 0, 0, 0}); }, "IM File Error.\n", true},
    {"image count", [](ImFile& f) { f.images.resize(17, {0, 0, 4, 0}); }, "IM File Error.\n", true},
    {"list longer than the device", [](ImFile& f) { f.list.resize(2049, 1); }, "IM File Error.\n", true},
    {"record beyond the image", [](ImFile& f) { f.images[1].blocks = 200; }, "IM File Error.\n", true},
    {"records overlap", [](ImFile& f) { f.images[2].start = 8; }, "IM File Error.\n", true},
    {"record over block 0", [](ImFile& f) { f.boot[0].start = 0; }, "DummyBlk shouldn't be programmed!", true},
    // Images the generated pages cannot describe: a B-Image before the last
    // code image, a U-Image without a B-Image last.
    {"B-Image not last", [](ImFile& f) { f.images[1].attr |= 0x80; }, "B-Image is not the last code image", true},
    {"U-Image without a B-Image", [](ImFile& f) { f.images[1].attr |= 0x10; }, "U-Image is not the last code image",
     true},
    {"list block beyond the device", [](ImFile& f) { f.list[7] = 2048; }, "IM File Error.\n", true},
    {"control-block image too short", [](ImFile& f) { f.normal_cbr = 3; }, "Invalid mImage[0] blocks", true},
    {"GroupNum 0", [](ImFile& f) { f.regions[0].groups = 0; }, "IM File Error.\n", true},
    {"GroupNum 9", [](ImFile& f) { f.regions[0].groups = 9; }, "IM File Error.\n", true},
    {"group beyond GroupNum", [](ImFile& f) { f.regions[0].entries[3] = 303 << 8 | 2; }, "IM File Error.\n", true},
    {"entry block beyond the device", [](ImFile& f) { f.regions[0].entries[2] = 2048 << 8; }, "IM File Error.\n", true},
    {"reserved start not below the entries", [](ImFile& f) { f.regions[0].rvd_start = 8; }, "IM File Error.\n", true},
    {"table of 8 bytes", [](ImFile& f) { f.regions[0].table_bytes = 8; }, "IM File Error.\n", true},
    {"region past the image", [](ImFile& f) { f.regions[0].data = 5; }, "IM File Error.\n", true},
};

TEST(MtkV310Parser, FilesUsedOrRefused) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    ImFile f = ImFile::Small();
    c.edit(f);
    V310 r(f);
    r.Up(0xE8, Bad{});
    if (c.text) {
      EXPECT_TRUE(r.Raised(c.text));
    }
    if (c.refused) {
      EXPECT_EQ(r.Failed(), 0xF);
      EXPECT_TRUE(r.host.EventLogContains(c.text));
      for (u32 b = 0; b < ImFile::kSmallBlocks; ++b) EXPECT_EQ(r.Map(b), (std::vector<u32>(4, BadBlockMgr::kNoBlock)));
    } else {
      EXPECT_EQ(r.Failed(), 0);
      EXPECT_EQ(r.Map(1)[0], 0u);  // boot image 0 on the first good block
    }
  }
}

struct Bytes {
  const std::vector<u8>* v;
};
bool ReadBytes(void* ctx, u64 offset, u32 n, u8* out) {
  const auto& v = *static_cast<Bytes*>(ctx)->v;
  if (offset > v.size() || n > v.size() - offset) return false;
  std::memcpy(out, v.data() + offset, n);
  return true;
}

TEST(MtkV310Parser, SeededMutationsParseInRangeOrAreRefused) {
  // Two blocks of 8 pages of 512 + 16 bytes; the file in block 0.
  const mtk_im::Geometry g{512, 528, 8, 8, 24, 20, 64};
  ImFile base = ImFile::Small(40, 30);
  base.page_size = 512;
  base.block_size = 4;
  base.main_bytes = 512;
  base.pages_per_block = 8;
  base.boot_at = 48, base.image_at = 112, base.list_at = 200;
  std::vector<u8> file(24u * 8 * 528, 0xFF);
  for (const mtkim::Laid& l : base.Lays()) {
    for (size_t i = 0; i < l.bytes.size(); ++i) {
      const size_t o = l.offset + i;  // main bytes: the spare bytes of each page skipped
      file[static_cast<size_t>(l.block) * 8 * 528 + o / 512 * 528 + o % 512] = l.bytes[i];
    }
  }
  std::vector<u32> list(64), entries(64);
  mtk_im::File out{};
  {
    Bytes b{&file};
    ASSERT_EQ(mtk_im::Parse(&ReadBytes, &b, g, {list.data(), entries.data(), 64}, &out), nullptr);
  }
  std::mt19937 rng(310);
  u32 accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<u8> m = file;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // Mostly the header, tables and region header; sometimes anywhere.
      const size_t at = rng() % 4 ? rng() % 400 : (rng() % 2 ? 11u * 8 * 528 + rng() % 100 : rng() % m.size());
      m[at] = rng() % 3 ? static_cast<u8>(rng()) : (rng() % 2 ? 0xFF : 0);
    }
    if (rng() % 8 == 0) m.resize(rng() % m.size());
    Bytes b{&m};
    const char* why = mtk_im::Parse(&ReadBytes, &b, g, {list.data(), entries.data(), 64}, &out);
    if (!why) {
      ++accepted;
      EXPECT_TRUE(mtk_im::InRange(out, g, {list.data(), entries.data(), 64})) << round;
    }
  }
  EXPECT_GT(accepted, 0u);
}

// ---- remap tables ------------------------------------------------------------------

TEST(MtkV310Remap, BootImagesAndControlBlockImage) {
  V310 r(ImFile::Small());
  r.Up(0xE8, Bad{});
  ASSERT_EQ(r.Failed(), 0);
  auto* s = r.S();
  EXPECT_EQ(r.Map(1)[0], 0u);
  EXPECT_EQ(r.Map(2)[0], 3u);
  EXPECT_EQ(s->m_brlytStart[0], 192u);
  EXPECT_EQ(s->m_brlytEnd[0], 320u);
  EXPECT_EQ(s->m_cbrPrev[0], 4u);
  EXPECT_EQ(s->m_cbrStart[0], 5u);
  EXPECT_EQ(s->m_cbrEnd[0], 4u + 4u);
  // The control-block image's 4 blocks on positions 5 .. 8; the code images after.
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(r.Map(3 + k)[0], 5 + k);
  EXPECT_EQ(r.Map(7)[0], 9u);
  EXPECT_EQ(r.Map(8)[0], 10u);
  // First block placed last.
  EXPECT_EQ(r.Map(9)[0], 13u);
  EXPECT_EQ(r.Map(10)[0], 12u);
  // Image block 0 on the re-mark block, the highest good block.
  EXPECT_EQ(r.Map(0)[0], 2047u);
}

TEST(MtkV310Remap, BadBlocksMoveBootAndControlBlocks) {
  V310 r(ImFile::Small());
  Bad bad;
  bad[1] = {0};     // boot image 0 to block 1
  bad[2] = {6};     // a control block replaced from position 5 + 4 on
  bad[3] = {2047};  // the re-mark block one lower
  r.Up(0xE8, bad);
  ASSERT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(1)[1], 1u);
  EXPECT_EQ(r.Map(2)[1], 3u);
  EXPECT_EQ(r.S()->m_brlytStart[1], 192u);
  EXPECT_EQ(r.S()->m_brlytEnd[1], 320u);
  EXPECT_EQ((std::vector<u32>{r.Map(3)[2], r.Map(4)[2], r.Map(5)[2], r.Map(6)[2]}), (std::vector<u32>{5, 9, 7, 8}));
  // The next code image keeps off the alternate taken past the reservation.
  EXPECT_EQ(r.Map(7)[2], 10u);
  EXPECT_EQ(r.Map(0)[3], 2046u);
}

TEST(MtkV310Remap, RegionEntryBadOnOneSocket) {
  V310 r(ImFile::Small());
  Bad bad;
  bad[2] = {301};  // entry 1
  r.Up(0xE8, bad);
  ASSERT_EQ(r.Failed(), 0);
  // Region at 11: header 11 (off), table 12, data 13 .. 16.
  EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 11));
  EXPECT_EQ(r.Map(11)[0], BadBlockMgr::kNoBlock);
  EXPECT_EQ(r.Map(14), (std::vector<u32>{301, 301, 305, 301}));
  EXPECT_EQ(r.Map(12), (std::vector<u32>{306, 306, 306, 306}));
  EXPECT_EQ(r.Map(13)[2], 300u);
  // Socket 2's table page patched, the others as the image holds it (converted).
  bool per_dut = false;
  const auto p2 = r.Page(12, 0, 2, &per_dut);
  const auto p0 = r.Page(12, 0, 0);
  EXPECT_TRUE(per_dut);
  EXPECT_EQ((std::vector<u8>{p2[2], p2[3], p2[50], p2[51]}), (std::vector<u8>{2, 0, 3, 0}));
  const auto img = r.ImageRaw(12, 0);
  EXPECT_EQ(std::vector<u8>(p0.begin(), p0.begin() + 512), std::vector<u8>(img.begin(), img.begin() + 512));
  EXPECT_NE(p0.data(), p2.data());
}

TEST(MtkV310Remap, RegionOutOfGoodEntriesFailsTheSocket) {
  V310 r(ImFile::Small());
  Bad bad;
  bad[1] = {301, 303, 305, 307};  // every group-1 entry
  r.Up(0xE8, bad);
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(r.host.EventLogContains("Not enough blocks on SKT 3 \n"));
  EXPECT_EQ(r.Map(13)[1], BadBlockMgr::kNoBlock);
}

// ---- pages -------------------------------------------------------------------------------

TEST(MtkV310Pages, GeneratedPagesInSectors) {
  V310 r(ImFile::Small());
  r.Up(0xE8, Bad{});
  // BRLYT: boot image 0, page 1.
  auto b = r.Page(1, 1, 0);
  EXPECT_EQ(Le32(b, 12), 192u);
  EXPECT_EQ(Le32(b, 16), 320u);
  EXPECT_EQ(Le32(b, 28), 192u);
  EXPECT_EQ(Le32(b, 32), 320u);
  // CBR and list pages of the control-block image.
  EXPECT_EQ(Le32(r.Page(3, 0, 0), 64), 5u);
  auto l = r.Page(3, 2, 0);
  EXPECT_EQ((std::vector<u32>{Le32(l, 20), Le32(l, 24), Le32(l, 28)}), (std::vector<u32>{4, 5, 8}));
  EXPECT_EQ(Le32(l, 52), 9u * 64);              // code image 1 start page
  EXPECT_EQ(Le32(l, 56), 9u * 64 + 3 * 64 - 1);  // end page
  // Space page: entries and the checksum at 268.
  auto sp = r.Page(3, 3, 0);
  EXPECT_EQ(Le32(sp, 8), 9u);
  EXPECT_EQ(Le32(sp, 16), 11u);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += Le32(sp, 4 * w);
  EXPECT_EQ(Le32(sp, 268), sum);
  // Block-address page of code image 1: entries from byte 0.
  auto ba = r.Page(7, 0, 0);
  EXPECT_EQ(Le32(ba, 0), 10u);
  // Sector code: bytes 520 .. 526 (low bits) from the code of bytes 0 .. 519.
  for (u32 i = 0; i < 8; ++i) {
    u8 code[7] = {};
    CalcBCH8m3ECC(4, 4160, 0, b.data() + 528 * i, code);
    EXPECT_EQ(std::vector<u8>(b.begin() + 528 * i + 520, b.begin() + 528 * i + 526), std::vector<u8>(code, code + 6));
    EXPECT_EQ(b[528 * i + 526] & 0x0F, code[6] & 0x0F);
  }
}

TEST(MtkV310Pages, ConvertFormatAndSectorCodeOfAnErasedSector) {
  V310 r(ImFile::Small());
  r.Up(0xE8, Bad{});
  std::vector<u8> src(kRaw), dst(kRaw);
  for (u32 i = 0; i < kRaw; ++i) src[i] = static_cast<u8>(i * 7);
  r.S()->ConvertFormat(src.data(), dst.data());
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(0, std::memcmp(&dst[528 * i], &src[512 * i], 512));
    EXPECT_EQ(0, std::memcmp(&dst[528 * i + 512], &src[4096 + 16 * i], 16));
  }
  EXPECT_EQ(std::vector<u8>(dst.begin() + 4224, dst.end()), std::vector<u8>(96, 0xFF));
  // A plain image page is converted and shared by all sockets.
  bool per_dut = true;
  auto p = r.Page(13, 5, 1, &per_dut);
  EXPECT_FALSE(per_dut);
  std::vector<u8> want(kRaw);
  const auto img = r.ImageRaw(13, 5);
  r.S()->ConvertFormat(img.data(), want.data());
  EXPECT_EQ(p, want);
  // An erased sector: bits 4 .. 7 of byte 526 and byte 527 kept.
  std::vector<u8> page(kRaw, 0xFF);
  page[526] = 0xA5;
  page[527] = 0x3C;
  r.S()->AddSectorCodes(page.data());
  u8 code[7] = {};
  std::vector<u8> ff(520, 0xFF);
  CalcBCH8m3ECC(4, 4160, 0, ff.data(), code);
  EXPECT_EQ(std::vector<u8>(page.begin() + 520, page.begin() + 526), std::vector<u8>(code, code + 6));
  EXPECT_EQ(page[526], (0xA0 | (code[6] & 0x0F)));
  EXPECT_EQ(page[527], 0x3C);
}

TEST(MtkV310Pages, RemarkPage) {
  struct Case {
    std::vector<std::string> settings;
    std::string pattern;
    u8 bi[2];
    bool refused_pattern;
  };
  const Case cases[] = {
      {{}, "REMARKED BLOCK", {0x34, 0x12}, false},
      {{"MTK: Rmark pattern BI=0x5AA5"}, "REMARKED BLOCK", {0xA5, 0x5A}, false},
      {{"MTK: Rmark pattern=ABC"}, "ABC", {0x34, 0x12}, false},
  };
  for (const Case& c : cases) {
    V310 r(ImFile::Small());
    r.Settings(c.settings);
    r.Up(0xE8, Bad{});
    auto p = r.Page(0, 0, 3);
    EXPECT_EQ(std::string(p.begin(), p.begin() + static_cast<long>(c.pattern.size())), c.pattern);
    EXPECT_EQ(p[c.pattern.size()], 0xFF);
    EXPECT_EQ(p[512], c.bi[0]);
    EXPECT_EQ(p[513], c.bi[1]);
    EXPECT_EQ(r.Raised("Parameter out of range: MTK: Rmark pattern "), c.refused_pattern);
    EXPECT_EQ(r.Page(0, 1, 0), std::vector<u8>(kRaw, 0xFF));
    // The second check expects the re-mark value.
    std::vector<u16> expect(kRaw), mask(kRaw);
    int page = -1;
    r.S()->BB_MarkQueryPage(1, 5, page, expect.data(), mask.data());
    EXPECT_EQ(page, 0);
    EXPECT_EQ(expect[512], c.bi[0]);
    EXPECT_EQ(expect[513], c.bi[1]);
    EXPECT_EQ(mask[512], 0xFF00);
  }
}

TEST(MtkV310Marks, AnalyzeOutOfRangeStoresNothing) {
  V310 r(ImFile::Small());
  r.Up(0xE8, Bad{});
  std::vector<u16> res(kRaw, 0xF);
  EXPECT_EQ(r.S()->BB_MarkAnalyzePageResult(0, 2048, res.data()), 0u);
  EXPECT_TRUE(r.Raised("Parament Error"));
  EXPECT_EQ(r.S()->BB_MarkAnalyzePageResult(0, 2047, res.data()), 0xFu);
  EXPECT_EQ(r.S()->m_biCompare[0][2047], 0xF);
}

// ---- recognition ----------------------------------------------------------------------------

struct Recognition : V310 {
  Recognition() : V310(ImFile::Small()) {}
  // Writes page 0's BI of block b on DUT d.
  void Bi(int d, u32 b, u16 v) {
    std::vector<u8> p(kRaw, 0xFF);
    p[512] = static_cast<u8>(v);
    p[513] = static_cast<u8>(v >> 8);
    drv.Device().Program(d, b, 0, p.data(), kRaw);
  }
  bool Info(std::vector<u8>* map) {
    r_map.assign(2048, 0);
    std::vector<u16> expect(kRaw), mask(kRaw), result(kRaw);
    for (u32 b = 0; b < 2048; ++b)
      for (int q = 0; q < 2; ++q) {
        int page = 0;
        S()->BB_MarkQueryPage(q, static_cast<int>(b), page, expect.data(), mask.data());
        std::fill(result.begin(), result.end(), 0);
        for (int d = 0; d < 4; ++d) {
          // Every word of the page, as the engine's gang compare.
          const auto raw = drv.Device().Page(d, b, 0);
          for (u32 k = 0; k < kRaw; ++k)
            if ((raw[k] ^ expect[k]) & ~mask[k] & 0xFF) result[k] |= static_cast<u16>(1u << d);
        }
        S()->BB_MarkAnalyzePageResult(q, static_cast<int>(b), result.data());
      }
    const bool ok = S()->BB_GetBadBlockInfo(r_map.data());
    if (map) *map = r_map;
    return ok;
  }
  std::vector<u8> r_map;
};

TEST(MtkV310Marks, RecognitionTable) {
  {
    Recognition r;  // virgin batch
    r.Up(0xE8, Bad{});
    EXPECT_FALSE(r.Info(nullptr));
  }
  {
    Recognition r;  // all re-marked: top block bad, re-mark on 2046, a bad block at 40
    r.Up(0xE8, Bad{});
    for (int d = 0; d < 4; ++d) {
      r.Bi(d, 2047, 0);
      r.Bi(d, 2046, 0x1234);
      r.Bi(d, 40, 0x0000);
    }
    std::vector<u8> map;
    EXPECT_TRUE(r.Info(&map));
    EXPECT_EQ(map[2047], 0xF);
    EXPECT_EQ(map[2046], 0);
    EXPECT_EQ(map[40], 0xF);
    EXPECT_EQ(map[41], 0);
  }
  {
    Recognition r;  // mixed: DUT 2 programmed before
    r.Up(0xE8, Bad{});
    r.Bi(2, 2047, 0x1234);
    EXPECT_FALSE(r.Info(nullptr));
    EXPECT_TRUE(r.host.EventLogContains("BYTE 4 will to disable re-program ones\n"));
    ASSERT_FALSE(r.host.SocketFails().empty());
    EXPECT_EQ(r.host.SocketFails().back().op, static_cast<AlgorithmTypes::DEV_OP_E>(3));
    EXPECT_EQ(r.host.SocketFails().back().dut_mask, 0x4);
  }
  {
    Recognition r;  // no erased and no re-mark BI anywhere on DUT 0
    r.Up(0xE8, Bad{});
    for (u32 b = 0; b < 2048; ++b) r.Bi(0, b, 0x0101);
    EXPECT_FALSE(r.Info(nullptr));
    EXPECT_TRUE(r.host.EventLogContains(
        "BBMgr_MTK_RFN_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket 4\n"));
  }
}

// Factory bad blocks stay bad once the devices are programmed, though their
// BI reads erased: the scan right after the job (as at power-down) and the
// next job's scan find them by their factory mark, also above the re-mark
// block, and the next job programs nothing onto them.
TEST(MtkV310Marks, ProgrammedDevicesKeepTheirFactoryBadBlocks) {
  const struct Case {
    const char* name;
    std::vector<std::pair<int, u32>> bad;  // DUT, block
  } cases[] = {
      {"one bad block", {{1, 500}}},
      {"the top block bad too", {{1, 500}, {2, 2047}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V310 r(ImFile::Small());
    // The image's pages carry the erased BI of a good block.
    std::vector<u8> img = r.host.Image();
    for (size_t at = 4096; at < img.size(); at += kRaw) img[at] = 0xFF;
    r.host.SetImage(img);
    r.host.SetSetting("bad block detection=2");
    Bad bad;
    // Factory-bad blocks as this device's maker marks them: spare byte 0 of
    // pages 0 and 1 is 0x00, the rest erased.
    std::vector<u8> marked(kRaw, 0xFF);
    marked[4096] = 0x00;
    for (const auto& b : c.bad) {
      bad[b.first].push_back(b.second);
      for (u32 pg : {0u, 1u}) r.drv.Device().Program(b.first, b.second, pg, marked.data(), kRaw);
    }
    r.Up(0xE8, bad);
    ASSERT_EQ(r.Failed(), 0);
    r.drv.Program();
    // The re-mark page landed on the highest good block.
    for (int d = 0; d < 4; ++d) {
      const auto p = r.drv.Device().Page(d, r.drv.Device().IsBad(d, 2047) ? 2046 : 2047, 0);
      EXPECT_EQ(p[512], 0x34);
      EXPECT_EQ(p[513], 0x12);
    }
    const std::vector<u8> first = r.drv.BadMap();
    for (const auto& b : c.bad) EXPECT_EQ(first[b.second], 1u << b.first);
    // The scan right after the job sees the same bad blocks.
    r.drv.PowerUp();
    EXPECT_EQ(r.drv.BadMap(), first);
    EXPECT_EQ(r.Failed(), 0);
    r.drv.PowerDown();
    r.drv.Destroy();
    // The next job on the same devices, erased where good.
    r.drv.Construct(0xE8);
    r.drv.Initialize();
    r.drv.PowerUp();
    EXPECT_EQ(r.drv.BadMap(), first);
    EXPECT_EQ(r.Failed(), 0);
    for (int d = 0; d < 4; ++d)
      for (u32 b = 0; b < 2048; ++b)
        if (!(r.drv.BadMap()[b] & (1u << d))) r.drv.Device().Erase(d, b);
    const size_t before = r.drv.Writes().size();
    r.drv.Program();
    for (size_t k = before; k < r.drv.Writes().size(); ++k) {
      const PageWrite& w = r.drv.Writes()[k];
      for (const auto& b : c.bad)
        EXPECT_FALSE(w.dut == b.first && w.phys_blk == b.second) << w.logical_blk << " " << w.page;
    }
    EXPECT_EQ(r.drv.Device().Violations(), std::vector<std::string>{});
  }
}

}  // namespace
