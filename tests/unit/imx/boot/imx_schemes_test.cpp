// The i.MX boot-structure schemes on the scheme kit: FCB check, the DBBT
// pages each socket receives, boot-area bad blocks, the chip-identification
// page, the settings refused, and the DBBT read-back on programmed, crafted
// and fresh devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ImxBootImage.h"
#include "Rig.h"
#include "bbm/imx/BBMgr_GMPF_NFC_IMX28_BBT.h"
#include "bbm/imx/BCH_8bits_m13.h"

using schemerig::Rig;

namespace {

constexpr u32 kBlocks = 12;
constexpr u32 kPages = 64;
constexpr u32 kRaw = 4320;

using Imx = BBMgr_GMPF_NFC_IMX28_BBT;

// Pattern image of kBlocks blocks, valid FCBs in page 0 of blocks 0..3 and
// the DBBT signature (size byte 0) at page 0 of block 4.
std::vector<u8> Image(u8 fill_pattern = 1) {
  std::vector<u8> img(static_cast<size_t>(kBlocks) * kPages * kRaw);
  for (size_t i = 0; i < img.size(); ++i) img[i] = fill_pattern ? static_cast<u8>((i / kRaw) * 7 + i * 13 + 1) : 0;
  for (u32 b = 0; b < 4; ++b) {
    const auto fcb = imximage::Fcb(static_cast<u8>(b));
    std::copy(fcb.begin(), fcb.end(), img.begin() + static_cast<size_t>(b) * kPages * kRaw + imximage::kFcbAt);
  }
  const auto sig = imximage::DbbtSignature();
  std::copy(sig.begin(), sig.end(), img.begin() + static_cast<size_t>(4) * kPages * kRaw + imximage::kDbbtSigAt);
  return img;
}
u8* At(std::vector<u8>& img, u32 blk, u32 page) { return img.data() + (static_cast<size_t>(blk) * kPages + page) * kRaw; }

struct Job {
  Rig r;
  std::vector<u8> img = Image();
  Imx* s = nullptr;
  Job(u32 id, const std::vector<std::string>& more, const schemerig::Bad& bad = {}, bool attributes = false,
      std::vector<imximage::Part> parts = imximage::BootArea())
      : Job(Image(), id, more, bad, attributes, std::move(parts)) {}
  // With an image of the test's own.
  Job(std::vector<u8> image, u32 id, const std::vector<std::string>& more, const schemerig::Bad& bad = {},
      bool attributes = false, std::vector<imximage::Part> parts = imximage::BootArea())
      : img(std::move(image)) {
    r.Settings(imximage::Partitions(parts, attributes || id == 0x145));
    r.Settings(more);
    r.host.SetImage(img);
    s = static_cast<Imx*>(r.Up(id, bad));
  }
  // Sets the image again after a change to img.
  void Reimage() { r.host.SetImage(img); }
  std::vector<u8> ImagePage(u32 blk, u32 page) { return std::vector<u8>(At(img, blk, page), At(img, blk, page) + kRaw); }
  std::vector<u8> Dev(int d, u32 blk, u32 page) { return r.drv.Device().Page(d, blk, page); }
  std::vector<std::string> Errors(u32 code) {
    std::vector<std::string> v;
    for (const auto& e : r.host.ErrorsWith(code)) v.push_back(e.text);
    return v;
  }
  size_t LogLines(const std::string& part) {
    size_t n = 0;
    for (const auto& l : r.host.EventLog()) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<u8> Built(const HostMem<u8>& p) { return std::vector<u8>(p.get(), p.get() + kRaw); }
};

// A one-page window over `page` for logical block blk.
ImagePageInfo Window(std::vector<u8>& page, u32 blk) {
  ImagePageInfo w;
  std::memset(&w, 0, sizeof w);
  w.beg_data_p = page.data();
  w.end_data_p = page.data() + page.size() - 1;
  w.first_sector = blk;
  w.num_sectors = 1;
  w.stream_pos = AlgorithmTypes::STREAM_POS_NONE;
  return w;
}

}  // namespace

TEST(Imx28, FcbCheck) {
  const struct Case {
    const char* name;
    u32 byte;   // page-0 byte of block 0 changed (0: none)
    std::vector<std::string> errors;
    size_t ecc_lines;
  } cases[] = {
      {"Valid", 0, {}, 0},
      {"CheckByteFlipped", 524 + 100, {"FCB ECC error in Image!"}, 1},
      {"ChecksumWrong", 12, {"FCB checksum error in Image!"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.Settings(imximage::Partitions(imximage::BootArea()));
    std::vector<u8> img = Image();
    if (c.byte) At(img, 0, 0)[c.byte] ^= 0x01;
    r.host.SetImage(img);
    ASSERT_TRUE(r.Up(0x119, {}));
    r.drv.Program();
    std::vector<std::string> errs;
    for (const auto& e : r.host.ErrorsWith(552)) errs.push_back(e.text);
    EXPECT_EQ(errs, c.errors);
    size_t ecc = 0, matched = 0;
    for (const auto& l : r.host.EventLog()) {
      ecc += l.find("does not match image!") != std::string::npos && l.find("ECC:") != std::string::npos;
      matched += l.find("recalculated & matched image.") != std::string::npos;
    }
    EXPECT_EQ(ecc, c.ecc_lines);
    EXPECT_EQ(matched, c.byte == 12 ? 0u : 1u);
    // The FCB goes out as the image has it.
    EXPECT_EQ(r.drv.Device().Page(0, 0, 0), std::vector<u8>(At(img, 0, 0), At(img, 0, 0) + kRaw));
  }
}

TEST(Imx28, Scenarios) {
  // Defaults: no DBBT page; every page is the image's.
  {
    Job j(0x119, {});
    ASSERT_TRUE(j.s);
    j.r.drv.Program();
    for (u32 b = 4; b < 8; ++b) EXPECT_EQ(j.Dev(2, b, 0), j.ImagePage(b, 0)) << b;
    EXPECT_TRUE(j.r.host.Errors().empty());
  }
  // DBBT creation: pages 0 and 4 of blocks 4..7 carry each socket's own pages.
  {
    schemerig::Bad bad;
    bad[0] = {20};
    bad[3] = {9, 30, 31};
    Job j(0x119, {"iMX DBBT Create?=1"}, bad);
    ASSERT_TRUE(j.s);
    j.r.drv.Program();
    EXPECT_TRUE(j.r.host.Errors().empty());
    for (int d = 0; d < 4; ++d)
      for (u32 b = 4; b < 8; ++b) {
        EXPECT_EQ(j.Dev(d, b, 0), j.Built(j.s->m_pDBBTHeaderPage[d])) << d << " " << b;
        EXPECT_EQ(j.Dev(d, b, 4), j.Built(j.s->m_pDBBTListPage[d])) << d << " " << b;
        EXPECT_EQ(j.Dev(d, b, 1), j.ImagePage(b, 1));
      }
    const std::vector<u8> l3 = j.Built(j.s->m_pDBBTListPage[3]);
    EXPECT_EQ(l3[14], 3);
    EXPECT_EQ(l3[18], 9);
    EXPECT_EQ(l3[22], 30);
    EXPECT_EQ(j.Built(j.s->m_pDBBTHeaderPage[0])[22], 1);
  }
  // Bad block 2 on one socket: nothing programmed in block 2 there. The boot
  // ROM takes the FCB from another copy: when block 1 holds the same bytes the
  // socket loses nothing; with a copy of its own it would, and fails at power-up.
  {
    schemerig::Bad bad;
    bad[1] = {2};
    Job own(0x119, {"iMX DBBT Create?=1"}, bad);
    ASSERT_TRUE(own.s);
    EXPECT_TRUE(own.r.host.EventLogContains("Image data in block 2 is left out on Skt3"));
    EXPECT_EQ(own.r.Failed(), 0x2);
    std::vector<u8> img = Image();
    std::copy_n(At(img, 1, 0), kPages * kRaw, At(img, 2, 0));
    Job j(img, 0x119, {"iMX DBBT Create?=1"}, bad);
    ASSERT_TRUE(j.s);
    j.r.drv.Program();
    EXPECT_EQ(j.r.Map(2)[1], 2u);
    for (u32 p = 0; p < kPages; ++p) EXPECT_FALSE(j.r.drv.Device().IsProgrammed(1, 2, p)) << p;
    EXPECT_EQ(j.Dev(0, 2, 0), j.ImagePage(2, 0));
    EXPECT_EQ(j.r.Failed(), 0);
  }
  // Partition 2 keeps its bad block with DBBT creation on (the DBBT copy block 6
  // holds the same bytes), skips it without withholding data with it off.
  {
    schemerig::Bad bad;
    bad[0] = {5};
    std::vector<u8> img = Image();
    std::copy_n(At(img, 6, 0), kPages * kRaw, At(img, 5, 0));
    Job on(img, 0x119, {"iMX DBBT Create?=1"}, bad);
    ASSERT_TRUE(on.s);
    on.r.drv.Program();
    EXPECT_EQ(on.r.Map(5)[0], 5u);
    EXPECT_FALSE(on.r.drv.Device().IsProgrammed(0, 5, 1));
    EXPECT_EQ(on.r.Failed(), 0);
    Job off(0x119, {}, bad, false, {{0, 3, 4}, {4, 7, 3}, {8, 99, 4}});
    ASSERT_TRUE(off.s);
    off.r.drv.Program();
    EXPECT_EQ(off.r.Map(5)[0], 6u);
    EXPECT_EQ(off.Dev(0, 6, 1), off.ImagePage(5, 1));
    EXPECT_EQ(off.Dev(0, 7, 1), off.ImagePage(6, 1));
    EXPECT_FALSE(off.r.drv.Device().IsProgrammed(0, 5, 1));
    EXPECT_EQ(off.r.Failed(), 0);
    EXPECT_TRUE(off.r.host.Errors().empty());
  }
}

TEST(Imx28, ChipIdPage) {
  for (bool good_fcb : {true, false}) {
    SCOPED_TRACE(good_fcb);
    Rig r;
    r.Settings(imximage::Partitions(imximage::BootArea()));
    r.Settings({"ChipID-Programming=1", "ChipID-Sector=20", "SIGNATURE=Hello"});
    std::vector<u8> img = Image();
    if (!good_fcb) At(img, 0, 0)[12] ^= 0xFF;
    r.host.SetImage(img);
    auto* s = static_cast<Imx*>(r.Up(0x119, {}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_dwChipIDProgramming, 2u);
    r.drv.Program(0, 1);
    std::vector<u8> page(kRaw, 0xFF);
    for (u32 i = 0; i < 64; ++i) page[i] = static_cast<u8>(0xA0 + i);
    ImagePageInfo w = Window(page, 20);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    s->PageDataGet(20, 0, mode, data, w);
    EXPECT_TRUE(r.host.ErrorsWith(32).empty());
    if (!good_fcb) {
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
      EXPECT_EQ(data[0], page.data());
      continue;
    }
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
    for (int d = 0; d < 4; ++d) {
      const std::vector<u8> p(data[d], data[d] + kRaw);
      EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 10), std::vector<u8>(10, 0xFF));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 10)), "Hello");
      EXPECT_EQ(std::vector<u8>(p.begin() + 16, p.begin() + 42), std::vector<u8>(26, 0xFF));
      EXPECT_EQ(p[42], page[42]);
      u8 par[13];
      BCH_8bits_m13(p.data() + 10, par, 0);
      EXPECT_TRUE(std::equal(par, par + 13, p.data() + 522));
    }
  }
}

// The chip-identification block programmed through the engine's windows
// (whole image, one block, several blocks with the sector not first): page 0
// is the chip-identification page of the block's own page 0, every other page
// the block's own image page.
TEST(Imx28, ChipIdBlockThroughWindows) {
  for (u32 id : {0x119u, 0x146u, 0x145u})
    for (u32 window : {0u, 1u, 8u}) {
      SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " window " << window);
      Job j(id, {"ChipID-Programming=1", "ChipID-Sector=10", "SIGNATURE=ABC-123"});
      ASSERT_TRUE(j.s);
      j.r.drv.SetWindowBlocks(window);
      j.r.drv.Program();
      EXPECT_EQ(j.r.drv.Verify(), 0u);
      EXPECT_TRUE(j.r.host.ErrorsWith(32).empty());
      EXPECT_EQ(j.r.Failed(), 0);
      const std::vector<u8> own = j.ImagePage(10, 0);
      std::vector<u8> sig(32, 0xFF);
      std::memcpy(sig.data(), "ABC-123", 8);
      for (int d = 0; d < 4; ++d) {
        const std::vector<u8> p = j.Dev(d, 10, 0);
        EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 10), std::vector<u8>(10, 0xFF));
        EXPECT_EQ(std::vector<u8>(p.begin() + 10, p.begin() + 42), sig);
        EXPECT_EQ(std::vector<u8>(p.begin() + 42, p.begin() + 522), std::vector<u8>(own.begin() + 42, own.begin() + 522));
        u8 par[13];
        BCH_8bits_m13(p.data() + 10, par, 0);
        EXPECT_TRUE(std::equal(par, par + 13, p.data() + 522));
        for (u32 pg = 1; pg < kPages; ++pg) ASSERT_EQ(j.Dev(d, 10, pg), j.ImagePage(10, pg)) << d << " " << pg;
      }
      EXPECT_EQ(j.Dev(0, 11, 0), j.ImagePage(11, 0));
    }
}

// A setting without which the chip-identification or DBBT pages cannot be
// built fails every socket at power-up with the first error's text, before
// anything is programmed; a last DBBT partition out of range lists every bad
// block instead, and the job goes on.
TEST(Imx28, SettingsRefused) {
  const struct Case {
    u32 id;
    std::vector<std::string> settings;
    bool attributes;
    std::vector<std::string> errors;
    bool refused;
  } cases[] = {
      {0x119, {"ChipID-Programming=1"}, false, {"Parameter out of range: ChipID-Sector "}, true},
      {0x119, {"iMX DBBT last partition included in DBBT=17"}, false,
       {"Parameter out of range: iMX DBBT last partition included in DBBT "}, false},
      // Image page 60 holds no header either.
      {0x146, {"iMX DBBT Create?=1", "iMX DBBT Starting Page #=60"}, false,
       {"Image: DBBT signature incorrect", "Parameter out of range: iMX DBBT Starting Page # "}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors.back());
    Job j(c.id, c.settings, {}, c.attributes);
    ASSERT_TRUE(j.s);
    EXPECT_EQ(j.Errors(553), c.errors);
    EXPECT_EQ(j.s->NumBlocksProgGet(), 2048u);
    EXPECT_EQ(j.r.Failed(), c.refused ? 0xF : 0x0);
    if (!c.refused) continue;
    EXPECT_TRUE(j.r.host.EventLogContains(c.errors.front()));
    j.r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(j.r.drv.Device().ProgrammedBlocks(d).empty()) << d;
  }
  // 0x145 requires each partition's attribute.
  Rig r;
  r.Settings(imximage::Partitions(imximage::BootArea()));
  r.host.SetImage(Image());
  ASSERT_TRUE(r.Up(0x145, {}));
  ASSERT_FALSE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Missing parameter: QMP Partition 1 Attribute");
}

TEST(Imx28, BlankCheckAndDestructorLine) {
  schemerig::Bad bad;
  bad[2] = {3};
  Job j(0x119, {"iMX DBBT Create?=1", "ChipID-Programming=1", "ChipID-Sector=20"}, bad);
  ASSERT_TRUE(j.s);
  j.r.host.SetCurrentOp(AlgorithmTypes::DEV_OP_BLANKCHECK);
  std::vector<u8> scratch(2 * kRaw, 0xFF);
  for (u32 blk : {0u, 3u, 4u, 20u}) {
    ImagePageInfo w = Window(scratch, blk);
    w.beg_offset = blk * kPages * kRaw;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    j.s->PageDataGet(blk, 0, mode, data, w);
    if (blk == 3) {
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
      EXPECT_EQ(data[2], nullptr);
      EXPECT_NE(data[1], nullptr);
    }
  }
  EXPECT_TRUE(j.r.host.Errors().empty());
  j.r.drv.Destroy();
  EXPECT_EQ(j.LogLines("IMX28 dtor 65"), 1u);
}

TEST(Imx6, StartPageAndEveryFcbBlock) {
  // Default start page 256: header from block 4 page 0, built pages at 0 and 4.
  {
    Job j(0x146, {"iMX DBBT Create?=1"});
    ASSERT_TRUE(j.s);
    j.r.drv.Program();
    EXPECT_TRUE(j.r.host.Errors().empty());
    EXPECT_EQ(j.Dev(1, 5, 0), j.Built(j.s->m_pDBBTHeaderPage[1]));
    EXPECT_EQ(j.Dev(1, 5, 4), j.Built(j.s->m_pDBBTListPage[1]));
    EXPECT_EQ(j.LogLines("GMPF_NFC_IMX6_BBT: ctor "), 1u);
  }
  // Start page 0: the header would come from image page 0, which has no
  // "DBBT": no socket could get its DBBT, every socket fails.
  {
    Job j(0x146, {"iMX DBBT Create?=1", "iMX DBBT Starting Page #=0"});
    ASSERT_TRUE(j.s);
    EXPECT_EQ(j.Errors(553), std::vector<std::string>{"Image: DBBT signature incorrect"});
    EXPECT_EQ(j.r.Failed(), 0xF);
    j.r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(j.r.drv.Device().ProgrammedBlocks(d).empty()) << d;
  }
  // A flipped check byte in block 2: only the i.MX6 scheme checks it.
  for (u32 id : {0x146u, 0x119u}) {
    Rig r;
    r.Settings(imximage::Partitions(imximage::BootArea()));
    std::vector<u8> img = Image();
    At(img, 2, 0)[524 + 7] ^= 0x04;
    r.host.SetImage(img);
    ASSERT_TRUE(r.Up(id, {}));
    r.drv.Program();
    EXPECT_EQ(r.host.ErrorsWith(552).size(), id == 0x146 ? 1u : 0u) << id;
  }
  Job j(0x146, {});
  j.r.drv.Destroy();
  EXPECT_EQ(j.LogLines("IMX6 dtor 65"), 1u);
}

TEST(Imx6, DbbtSchemeWithFiveBadBlocks) {
  schemerig::Bad bad;
  bad[0] = {9, 10, 11, 40, 41};
  Job j(0x145, {"iMX DBBT Create?=1"}, bad);
  ASSERT_TRUE(j.s);
  j.r.drv.Program();
  EXPECT_TRUE(j.r.host.Errors().empty());
  const std::vector<u8> h = j.Dev(0, 4, 0), l = j.Dev(0, 4, 4);
  EXPECT_EQ(h[26], 1);
  EXPECT_EQ(std::vector<u8>(h.begin() + 18, h.begin() + 22), (std::vector<u8>{0, 0, 0, 1}));
  EXPECT_EQ(l[14], 5);
  const u8 want[5] = {9, 10, 11, 40, 41};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(l[18 + 4 * i], want[i]);
  EXPECT_EQ(l[38], 0xFF);
  // A socket without bad blocks: pages 0 and a list page of 0xFF.
  EXPECT_EQ(j.Dev(1, 4, 0)[26], 0);
  EXPECT_EQ(j.Dev(1, 4, 4), std::vector<u8>(kRaw, 0xFF));
}

TEST(Imx28, ZeroImageRaisesNoCodeError) {
  Rig r;
  r.Settings(imximage::Partitions(imximage::BootArea()));
  r.Settings({"iMX DBBT Create?=1"});
  std::vector<u8> img = Image(0);
  r.host.SetImage(img);
  ASSERT_TRUE(r.Up(0x119, {}));
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
}

TEST(ImxReadBack, ProgrammedDevicesLeaveTheMarkScan) {
  for (u32 id : {0x119u, 0x145u}) {
    SCOPED_TRACE(id);
    schemerig::Bad bad;
    bad[0] = {9, 20};
    bad[2] = {30};
    Job j(id, {"iMX DBBT Create?=1", "bad block detection=2"}, bad);
    ASSERT_TRUE(j.s);
    j.r.drv.Program();
    j.r.drv.PowerUp();
    EXPECT_EQ(j.r.Listed(0), (std::vector<u32>{9, 20}));
    EXPECT_EQ(j.r.Listed(2), (std::vector<u32>{30}));
    EXPECT_EQ(j.r.Failed(), 0);
    EXPECT_TRUE(j.r.host.SocketFails().empty());
  }
}

TEST(ImxReadBack, CraftedTableAndFreshDevice) {
  Rig r;
  r.Settings(imximage::Partitions(imximage::BootArea()));
  r.Settings({"bad block detection=2"});
  r.host.SetImage(Image());
  // DUT 0: a header of size 2 at (4,0) and its list at (4,1): blocks 10 and
  // 2304 (past the device).
  std::vector<u8> header(kRaw, 0xFF), list(kRaw, 0xFF);
  std::memcpy(header.data() + 14, "DBBT", 4);
  header[18] = 2;
  list[4] = 2;
  list[8] = 10;
  list[9] = 0;
  list[12] = 0x00;
  list[13] = 0x09;
  r.drv.Device().Program(0, 4, 0, header.data(), kRaw);
  r.drv.Device().Program(0, 4, 1, list.data(), kRaw);
  ASSERT_TRUE(r.Up(0x119, {}));
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{10}));
  std::vector<std::pair<u8, u32>> fails;
  for (const auto& f : r.host.SocketFails()) fails.push_back({f.dut_mask, f.address});
  // The fresh devices beside it are failed as a mixed batch.
  EXPECT_EQ(fails, (std::vector<std::pair<u8, u32>>{{2, 0x4242}, {4, 0x4242}, {8, 0x4242}}));
}
