// The i.MX boot-structure schemes' DBBT read back on the simulated programmer:
// devices they programmed leave the bad blocks to the engine's mark scan, a
// crafted table in the reader's layout is taken with its out-of-range entries
// ignored, and a fresh device beside tabled ones is failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ImxBootImage.h"
#include "OpsFixture.h"

namespace {

using namespace opstest;
using namespace AlgorithmTypes;

constexpr u32 kImageBlocks = 12;
const char kFallback[] = "Use BBMARK_DEFAULT BB mark style As error met\n";

class DbbtReadBack : public OpsTest {
 protected:
  void Settings(u32 id) {
    for (const auto& a : imximage::Partitions(imximage::BootArea(), id == 0x145)) {
      const size_t eq = a.find('=');
      Set(a.substr(0, eq), static_cast<u32>(std::stoul(a.substr(eq + 1), nullptr, 0)));
    }
    Set("iMX DBBT Create?", 1);
    Set("bad block detection", 2);
    Set("Bad block handling type", id);
  }
  // Random image with valid FCBs in blocks 0..3 and the DBBT header in block 4.
  static std::vector<u8> Image() {
    std::vector<u8> img = MakeImage(kImageBlocks, 11);
    for (u32 b = 0; b < 4; ++b) {
      const auto fcb = imximage::Fcb(static_cast<u8>(b));
      std::copy(fcb.begin(), fcb.end(), img.begin() + b * kBlockBytes + imximage::kFcbAt);
    }
    const auto sig = imximage::DbbtSignature();
    std::copy(sig.begin(), sig.end(), img.begin() + 4 * kBlockBytes + imximage::kDbbtSigAt);
    return img;
  }
  size_t Fallbacks() const {
    const auto& log = rig->Host().EventLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), std::string(kFallback)));
  }
  // A header of `entries.size()` entries at block 4 page 0 and its list at page 1.
  void Table(int d, const std::vector<u16>& entries) {
    std::vector<u8> header(kRaw, 0xFF), list(kRaw, 0xFF);
    std::memcpy(header.data() + imximage::kDbbtSigAt, "DBBT", 4);
    header[18] = static_cast<u8>(entries.size());
    list[4] = static_cast<u8>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      list[8 + 4 * i] = static_cast<u8>(entries[i]);
      list[9 + 4 * i] = static_cast<u8>(entries[i] >> 8);
    }
    Dut(d).Preload(4, 0, header.data(), kRaw);
    Dut(d).Preload(4, 1, list.data(), kRaw);
  }
  void Up() {
    image_ = Image();
    Host().SetImage(image_);
    eng->Initialize();
    eng->PowerUp();
  }
  void Next() {
    TearDown();
    settings_.clear();
    SetUp();
  }
};

TEST_F(DbbtReadBack, ProgrammedDevicesLeaveTheBadBlocksToTheMarkScan) {
  for (u32 id : {0x119u, 0x145u}) {
    SCOPED_TRACE(id);
    Settings(id);
    const std::vector<u32> bad[4] = {{9}, {}, {30}, {}};
    Start(Path::Std, id, Image(), WithBad(bad));
    ASSERT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
    for (int d = 0; d < 4; ++d) EXPECT_FALSE(Dut(d).PageErased(4, 0)) << d;
    eng->PowerDown();
    const size_t before = Fallbacks();
    eng->PowerUp();
    // The table is seen but its list page is not where the reader looks:
    // answer 0, and the marks decide.
    EXPECT_EQ(Fallbacks(), before + 1);
    EXPECT_EQ(Listed(0), (std::vector<u32>{9}));
    EXPECT_EQ(Listed(2), (std::vector<u32>{30}));
    EXPECT_EQ(Listed(1), std::vector<u32>{});
    EXPECT_TRUE(Host().SocketFails().empty());
    for (const auto& e : Host().Errors()) ADD_FAILURE() << e.code << " " << e.text;
    Next();
  }
}

// Tables on every socket: the engine takes them (no mark scan, so the
// factory bad block 15 on socket 4 is not listed); entries past the device
// are ignored.
TEST_F(DbbtReadBack, CraftedTablesWithAnEntryPastTheDevice) {
  for (u16 past : {u16{2048}, u16{2304}, u16{0xFFFF}}) {
    SCOPED_TRACE(past);
    Settings(0x119);
    const std::vector<u32> bad[4] = {{15}, {}, {}, {}};
    Build(WithBad(bad));
    for (int d = 0; d < 4; ++d) Table(d, {static_cast<u16>(20 + d), past});
    Up();
    EXPECT_EQ(Fallbacks(), 0u);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Listed(d), (std::vector<u32>{static_cast<u32>(20 + d)})) << d;
    EXPECT_TRUE(Host().SocketFails().empty());
    Next();
  }
}

TEST_F(DbbtReadBack, FreshDeviceBesideTabledOnesIsFailed) {
  Settings(0x119);
  Build(Board16());
  for (int d : {0, 1, 3}) Table(d, {static_cast<u16>(40 + d)});
  Up();
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  const auto& f = Host().SocketFails()[0];
  EXPECT_EQ(f.op, DEV_OP_E{6});
  EXPECT_EQ(f.dut_mask, 0x4);
  EXPECT_EQ(f.address, 0x4242u);
  EXPECT_EQ(f.data, 1);
  EXPECT_EQ(Listed(0), (std::vector<u32>{40}));
  EXPECT_EQ(Listed(3), (std::vector<u32>{43}));
}

}  // namespace
