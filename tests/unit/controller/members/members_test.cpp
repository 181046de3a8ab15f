// The template members through the scheme kit: what lands on the device per
// socket, the maps, the errors and the socket failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModHeap.h"
#include "Rig.h"
#include "RsRowCheck.h"
#include "TemplateSettings.h"
#include "bbm/controller/PartitionTemplate.h"
#include "bbm/controller/make_ecc_512byte.h"

using schemerig::Rig;

namespace {

// One row of the partition settings. Both start and end belong to the partition, so {0, 9, 2}
// spans ten blocks; length is the number of blocks that take data, and the rest are spares for bad
// blocks.
struct Part {
  u32 start, end, length;
};

// Writes all sixteen rows, whatever the number of partitions, three settings to a row. The names
// count from 1 while the vector counts from 0. Two partitions give 48 strings, and row 3 onwards
// reads Start=4294967295, End=4294967295, Length=0, which marks the row as unused.
std::vector<std::string> Parts(const std::vector<Part>& parts) {
  std::vector<std::string> s;
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= parts.size();
    s.push_back(p + "Start=" + std::to_string(used ? parts[n - 1].start : 0xFFFFFFFFu));
    s.push_back(p + "End=" + std::to_string(used ? parts[n - 1].end : 0xFFFFFFFFu));
    s.push_back(p + "Length=" + std::to_string(used ? parts[n - 1].length : 0));
  }
  return s;
}

// The settings have to be in place before the scheme is brought up, so they go first, the
// partitions ahead of the extra ones. The keys of bad are socket indices from 0. Callers assert
// the returned pointer before they use it.
BadBlockMgr* Up(Rig& r, u32 id, const std::vector<Part>& parts, const schemerig::Bad& bad,
                const std::vector<std::string>& more = {}) {
  r.Settings(Parts(parts));
  r.Settings(more);
  return r.Up(id, bad);
}

// Keeps the failures whose mask equals the given one exactly, as pairs of address and data. Mask 1
// is socket index 0 and mask 2 is index 1; a failure recorded for several sockets at once would
// not match either.
std::vector<std::pair<u32, u16>> Fails(const Rig& r, u8 mask) {
  std::vector<std::pair<u32, u16>> v;
  for (const auto& f : r.host.SocketFails())
    if (f.dut_mask == mask) v.push_back({f.address, f.data});
  return v;
}

}  // namespace

// The start block itself is included: with 100, block 99 gives 0 and block 100 gives 15. A start
// of 4096 lies past the last block, 2047, so no queried block has the correction on, just as when
// the setting is absent.
TEST(InternalEcc, StartBlockSetsTheDevicesOwnCorrection) {
  const struct Case {
    std::string setting;
    std::vector<std::pair<int, int>> expect;  // block, state
  } cases[] = {
      {"Internal ECC Starting Block #=100", {{99, 0}, {100, 15}, {2047, 15}}},
      {"Internal ECC Starting Block #=0", {{0, 15}, {2047, 15}}},
      {"Internal ECC Starting Block #=4096", {{0, 0}, {2047, 0}}},
      {"", {{0, 0}, {2047, 0}}},  // absent: none
  };
  for (const auto& c : cases) {
    Rig r;
    // The empty case hands over an empty list, not an empty string, so that no setting line at all
    // reaches the rig.
    BadBlockMgr* s = Up(r, 0x101, {{0, 99, 6}}, {}, c.setting.empty() ? std::vector<std::string>{}
                                                                       : std::vector<std::string>{c.setting});
    ASSERT_TRUE(s);
    for (const auto& e : c.expect) EXPECT_EQ(s->QueryExpOnChipECCState(e.first), e.second) << c.setting;
    EXPECT_EQ(s->BB_TableGetNumPages(), 0);
  }
}

// Without its mark codes (the module heap full when the scheme is placed) the
// scan cannot tell this controller's marks: every socket fails at power-up with
// the text of the allocation error.
TEST(NfcMpf, WithoutTheMarkTableEverySocketFails) {
  Rig r;
  r.Settings(Parts({{0, 99, 6}}));
  // Takes 64-byte pieces until the module heap refuses one. The pieces are kept so that the heap
  // stays full while the scheme is constructed.
  std::vector<void*> held;
  while (void* p = modheap::Alloc(64)) held.push_back(p);
  // The result is kept in a flag because the heap must be given back before the assertion: a
  // failing ASSERT_TRUE returns at once and would leave the heap full for the tests that follow.
  // The heap is free again before Initialize, so the shortage is confined to the construction.
  const bool placed = r.drv.Construct(0x81) != nullptr;
  for (void* p : held) modheap::Free(p);
  ASSERT_TRUE(placed);
  r.drv.Initialize();
  EXPECT_NE(r.drv.PowerUp(), 0);
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("Malloc is not successful."));
}

// Collects the nonzero entries of the 64-entry table as pairs of index and code, so the comparison
// also proves that the remaining entries are zero. The bus width changes both the places and the
// codes.
TEST(NfcMpf, MarkTableByBusWidthAndZeroFill) {
  for (u32 bus : {8u, 16u}) {
    schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
    g.bus_bits = bus;
    Rig r(g);
    BadBlockMgr* s = Up(r, 0x81, {{0, 99, 6}}, {});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->HasSpecialBBmark());
    const u16* t = s->GetSpecialBBmark();
    std::vector<std::pair<u32, u16>> got;
    for (u32 k = 0; k < 64; ++k)
      if (t[k]) got.push_back({k, t[k]});
    // The expected vectors stand in their own parentheses because the preprocessor would otherwise
    // split the macro's arguments at the commas inside the braces.
    if (bus == 8) EXPECT_EQ(got, (std::vector<std::pair<u32, u16>>{{0, 3}, {53, 3}, {54, 15}}));
    else EXPECT_EQ(got, (std::vector<std::pair<u32, u16>>{{0, 1}, {5, 1}, {6, 15}}));
    EXPECT_EQ(s->FillBadBlocksWithZeros(), 1);
  }
}

namespace {
// Three adjoining partitions that use two blocks each. The texts of the scheme count partitions
// from 0, so the row 10..19, set as QMP Partition 2, is partition 1 there.
const std::vector<Part> kDaVinci = {{0, 9, 2}, {10, 19, 2}, {20, 99, 2}};
}

// The four bytes are put at the start of image block 1. With 0xED as the second byte, a third byte
// of 0x12 in place of 0xAC raises the error; with 0x00 as the second byte the same third byte
// passes, since the block is then not taken for a descriptor.
TEST(DaVinci, DescriptorSignature) {
  const struct Case {
    std::vector<u8> bytes;
    bool raises;
  } cases[] = {
      {{0x11, 0xED, 0xAC, 0xA1}, false},
      {{0x11, 0xED, 0x12, 0xA1}, true},
      {{0x11, 0x00, 0x12, 0x34}, false},
  };
  for (const auto& c : cases) {
    Rig r;
    r.PatternImage(22);
    std::vector<u8> img = r.host.Image();
    for (size_t k = 0; k < c.bytes.size(); ++k) img[r.drv.Geo().BlockBytes() + k] = c.bytes[k];
    r.host.SetImage(img);
    ASSERT_TRUE(Up(r, 0x11C, kDaVinci, {}));
    // Two blocks from 0 on are enough, because they include block 1 with the bytes under test.
    r.drv.Program(0, 2);
    const auto errs = r.host.ErrorTexts(552);
    EXPECT_EQ(!errs.empty(), c.raises) << int(c.bytes[2]);
    if (c.raises) {
      EXPECT_EQ(errs[0], "Signature missing in image.");
    }
  }
}

// An erased image block kept in place on its bad block costs nothing there;
// with image data the socket would lack it, and fails at power-up.
TEST(DaVinci, BadBlocksKeptInPlaceAreWithheldOnTheirSocketOnly) {
  for (const bool data : {false, true}) {
    SCOPED_TRACE(data);
    Rig r;
    r.PatternImage(22);
    std::vector<u8> img = r.host.Image();
    img[r.drv.Geo().BlockBytes() + 1] = 0;  // descriptor not checked
    r.host.SetImage(img);
    // Without this call block 3 holds pattern data, and socket index 1, where block 3 is bad, has
    // to fail.
    if (!data) r.EraseImageBlock(3);
    schemerig::Bad bad;
    bad[1] = {3, 21};  // boot area block 3; block 21 of a skip partition below the kernel block
    ASSERT_TRUE(Up(r, 0x11C, {{0, 9, 4}, {10, 19, 2}, {20, 99, 2}}, bad));
    EXPECT_EQ(r.host.EventLogContains("Image data in block 3 is left out on Skt3"), data);
    // Mask 2 is socket index 1. The event log names the same socket Skt3, since its texts count
    // the four sockets down from 4: index 0 is 4 and index 1 is 3.
    EXPECT_EQ(Fails(r, 2).size(), data ? 1u : 0u);
    if (data) continue;
    // Block 3 keeps its own number even on the socket where it is bad, while block 21 in the skip
    // partition moves on to 22 there.
    EXPECT_EQ(r.Map(3), (std::vector<u32>{3, 3, 3, 3}));
    EXPECT_EQ(r.Map(21)[1], 22u);
    r.drv.Program(0, 22);
    EXPECT_EQ(r.drv.Device().Page(0, 2, 0), r.drv.ImagePage(2, 0));
    // The device block is bad on socket index 1, so none of its pages may be programmed, although
    // the map still points at it.
    for (u32 p = 0; p < r.drv.Geo().pages; ++p) EXPECT_FALSE(r.drv.Device().IsProgrammed(1, 3, p));
    EXPECT_EQ(r.drv.Device().Page(1, 22, 0), r.drv.ImagePage(21, 0));
    EXPECT_TRUE(r.host.ErrorTexts(552).empty());
  }
}

// Blocks 10 to 19 are the whole second partition, so no good block is left for its two data
// blocks. The failure must name socket index 0, which the text calls DUT4.
TEST(DaVinci, BootAreaEntirelyBadFailsTheSocket) {
  Rig r;
  schemerig::Bad bad;
  bad[0] = schemerig::Blocks(10, 10);
  ASSERT_TRUE(Up(r, 0x11C, kDaVinci, bad));
  EXPECT_TRUE(r.host.EventLogContains("Not enough good blocks in partition 1 on DUT4  "));
  EXPECT_EQ(Fails(r, 1), (std::vector<std::pair<u32, u16>>{{0, 1}}));
}

namespace {
// Image whose last block page 0 begins "Bbt0" 01 FF.
void ImxImage(Rig& r, bool signed_page) {
  r.PatternImage(2048);
  std::vector<u8> img = r.host.Image();
  // Byte offset of page 0 of block 2047, the last one of the 2048-block image.
  const size_t at = static_cast<size_t>(2047) * r.drv.Geo().BlockBytes();
  const u8 sig[6] = {'B', 'b', 't', '0', 1, 0xFF};
  if (signed_page)
    for (int k = 0; k < 6; ++k) img[at + k] = sig[k];
  r.host.SetImage(img);
}
}  // namespace

TEST(ImxNfc, GoldenTablePageFromTheImage) {
  Rig r;
  ImxImage(r, true);
  schemerig::Bad bad;
  bad[0] = {5};
  ASSERT_TRUE(Up(r, 0xAD, {{0, 9, 2}, {2044, 2047, 4}}, bad));
  r.drv.Program();
  const auto img = r.drv.ImagePage(2047, 0);
  for (int d : {0, 1}) {
    const auto p = r.drv.Device().Page(d, r.Map(2047)[d], 0);
    // The table has two bits per block, both set for a good one. Block 5 lies in byte 5 / 4 = 1 as
    // pair 5 % 4 = 1, bits 2 and 3, so 0xFF becomes 0xF3. Socket index 1 has no bad block and
    // keeps 0xFF throughout.
    std::vector<u8> bits(1024, 0xFF);
    if (d == 0) bits[1] = 0xF3;
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 1024), bits) << d;
    EXPECT_EQ(std::vector<u8>(p.begin() + 1024, p.begin() + 1030), (std::vector<u8>{'B', 'b', 't', '0', 1, 0xFF}));
    // The code is computed again from the page read off the device and is stored low byte first
    // behind the six signature bytes.
    const u32 code = static_cast<u32>(make_ecc_512byte(p.data()));
    EXPECT_EQ(std::vector<u8>(p.begin() + 1030, p.begin() + 1033),
              (std::vector<u8>{u8(code), u8(code >> 8), u8(code >> 16)}));
    if (d == 1) {
      EXPECT_EQ(std::vector<u8>(p.begin() + 1030, p.begin() + 1033), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
    }
    EXPECT_EQ(p[1033], 0xAA);
    EXPECT_EQ(p[1034], 0x01);
    // From byte 1035 on, the page is the image's own, so the scheme may replace nothing behind the
    // fields checked above.
    EXPECT_EQ(std::vector<u8>(p.begin() + 1035, p.end()), std::vector<u8>(img.begin() + 1035, img.end()));
  }
  EXPECT_TRUE(r.host.ErrorTexts(552).empty());
}

// Without the table page in the image no socket would get its table: every
// socket fails at power-up, before anything is programmed.
TEST(ImxNfc, ImageWithoutSignatureFailsEverySocket) {
  Rig r;
  ImxImage(r, false);
  schemerig::Bad bad;
  bad[0] = {5};
  r.Settings(Parts({{0, 9, 2}, {2044, 2047, 4}}));
  int notify = 0;
  // Brought up through the rig directly, because the helper has no way to pass on the notify value
  // that is checked next.
  ASSERT_TRUE(r.Up(0xAD, bad, &notify));
  EXPECT_NE(notify, 0);
  EXPECT_EQ(r.host.ErrorTexts(552), (std::vector<std::string>{"Bbt0 Signature not found in image.bin"}));
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("BB-TABLE not found in image.bin - 0"));
  r.drv.Program();
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << d;
}

TEST(ImxNfc, LastPartitionWithBadBlocksSharesNoBlock) {
  Rig r;
  // An image that holds only the table page's signature.
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = static_cast<u64>(2048) * r.drv.Geo().BlockBytes();
  // Extents are keyed by their byte offset in the image. Six bytes at the start of block 2047 are
  // enough to pass the signature check, while size still has to cover the whole device.
  img->extents[static_cast<u64>(2047) * r.drv.Geo().BlockBytes()] = {'B', 'b', 't', '0', 1, 0xFF};
  r.host.SetSparseImage(img);
  schemerig::Bad bad;
  bad[0] = {2040, 2047};
  // Last partition 2040..2047, six blocks announced: 2041..2046 take the data.
  ASSERT_TRUE(Up(r, 0xAD, {{0, 9, 2}, {2040, 2047, 6}}, bad));
  std::vector<u32> used;
  for (u32 l = 2040; l < 2046; ++l) used.push_back(r.Map(l)[0]);
  EXPECT_EQ(used, schemerig::Blocks(2041, 6));
  // No free good block is left for the table copy.
  EXPECT_EQ(Fails(r, 1), (std::vector<std::pair<u32, u16>>{{2, 0x4444}}));
}

TEST(Imx27, TableCopiesInTheTopFourBlocks) {
  const struct Case {
    std::vector<u32> bad;
    // Both places are compared just for the cases without a failure. The main copy takes the
    // highest good block of the top four and the mirror the next one down: with 2047 and 2045 bad
    // they land on 2046 and 2044.
    u32 main, mirror;
    std::vector<std::pair<u32, u16>> fails;
  } cases[] = {
      {{}, 2047, 2046, {}},
      {{2047, 2045}, 2046, 2044, {}},
      {{2047, 2046, 2045}, 2044, 2046, {{3, 0x5555}}},
      {{2044, 2045, 2046, 2047}, 2047, 2046, {{4, 0x5555}}},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    bad[0] = c.bad;
    ASSERT_TRUE(Up(r, 0x10E, {{0, 9, 2}, {1900, 2043, 4}}, bad, {"Debug Messages in Eventlog=1"}));
    if (c.fails.empty()) {
      EXPECT_EQ(r.Map(2047)[0], c.main);
      EXPECT_EQ(r.Map(2046)[0], c.mirror);
    }
    auto fails = Fails(r, 1);
    if (fails.size() > 1) fails.resize(1);  // the placement check may add its own
    EXPECT_EQ(fails, c.fails) << c.bad.size();
  }
  Rig r;
  ASSERT_TRUE(Up(r, 0x10E, {{0, 9, 2}, {1900, 2043, 4}}, {}));
  EXPECT_TRUE(r.host.EventLogContains("SKT:4 BBT[0] mapped 2047 --> 2047, BBT[1] mapped 2046 --> 2046 "));
  EXPECT_TRUE(r.host.ErrorTexts(553).empty());
}

// A last partition reaching the four table blocks would share them with the
// table copies (its data in logical blocks 2046, 2047 would give way to the
// tables' pages): every socket fails at power-up, before anything is programmed.
TEST(Imx27, LastPartitionReachingTheTableBlocksFailsEverySocket) {
  // The table blocks are 2044 to 2047, so an End of 2044 is the smallest overlap; the other tests
  // of this scheme use an End of 2043 and come up. The second row covers all four table blocks.
  for (const Part last : {Part{1900, 2044, 4}, Part{1948, 2047, 100}}) {
    SCOPED_TRACE(last.end);
    Rig r;
    r.PatternImage(8);
    ASSERT_TRUE(Up(r, 0x10E, {{0, 9, 2}, last}, {}));
    EXPECT_EQ(r.host.ErrorTexts(553), (std::vector<std::string>{"There are no enough blocks for BBTs."}));
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.host.EventLogContains("There are no enough blocks for BBTs."));
    r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << d;
  }
}

TEST(Imx27, TablePagesAndReadBack) {
  Rig r;
  r.PatternImage(2048);
  schemerig::Bad bad;
  bad[0] = {5};
  ASSERT_TRUE(Up(r, 0x10E, {{0, 9, 2}, {1900, 2043, 4}}, bad));
  r.drv.Program(2046, 2);
  const auto main = r.drv.Device().Page(0, 2047, 0);
  EXPECT_EQ(main[1], 0xF3);
  EXPECT_EQ(std::string(main.begin() + 1024, main.begin() + 1028), "Bbt0");
  const auto mirror = r.drv.Device().Page(0, 2046, 0);
  // The mirror copy carries its own signature, which tells it apart from the main copy when a
  // device is read.
  EXPECT_EQ(std::string(mirror.begin() + 1024, mirror.begin() + 1028), "1tbB");
  // Page 1 of the table blocks is not programmed.
  EXPECT_EQ(r.drv.Device().Page(0, 2047, 1), std::vector<u8>(r.drv.Geo().RawPageBytes(), 0xFF));
}

// Table pages of a 2112-byte page: four rows coded, their parity in the spare
// area, the bad block's pair cleared before coding.
TEST(DaVinciBbt, SmallPageTablePages) {
  for (u32 enabled : {0u}) {
    SCOPED_TRACE(enabled);
    Rig r(schemekit::Geometry::SmallPage());
    const u32 raw = r.drv.Geo().RawPageBytes(), block = r.drv.Geo().BlockBytes();
    // This page has known parity for its rows. It serves as the image's table page in both table
    // blocks and as the base of the expected device page.
    const std::vector<u8> table = rsrow::KnownRowsPage(raw);
    auto img = std::make_shared<simhost::SparseImage>();
    img->size = static_cast<u64>(2048) * block;
    for (u64 b : {2046u, 2047u}) img->extents[b * block] = table;
    r.host.SetSparseImage(img);
    schemerig::Bad bad;
    bad[0] = {5};
    r.Settings(template_settings::Parts({{0, 99, 6}, {100, 199, 4}, {1948, 2047, 4}}, enabled));
    ASSERT_TRUE(r.Up(0x13E, bad));
    r.drv.Program(2046, 2);
    for (int d : {0, 1})
      for (u32 blk : {2046u, 2047u}) {
        const std::vector<u8> p = r.drv.Device().Page(d, blk, 0);
        std::vector<u8> expect = table;
        if (!enabled) {
          if (d == 0) expect[1] &= 0xF3;
          for (u32 row = 0; row < 4; ++row) {
            const u32 at = rsrow::kParityAt + rsrow::kParityStep * row;
            EXPECT_TRUE(rsrow::IsCodeword(p.data() + 512 * row, p.data() + at)) << d << " row " << row;
            // Socket index 1 has no bad block, so its parity must equal the known bytes. On socket
            // index 0 the cleared pair changes the coded data, so the ten parity bytes are taken
            // over from the device and rest on the codeword check alone.
            if (d == 1) std::copy(rsrow::KnownParity()[row].begin(), rsrow::KnownParity()[row].end(), expect.begin() + at);
            else std::copy(p.begin() + at, p.begin() + at + 10, expect.begin() + at);
          }
        }
        // Comparing the whole page also shows that no byte outside the parity and the cleared pair
        // has changed.
        EXPECT_EQ(p, expect) << d << " " << blk;
      }
    EXPECT_TRUE(r.host.EventLogContains("PageDataGet Blk:2047 P:0 S:2112 BBT-enabled? " + std::to_string(enabled)));
  }
}
