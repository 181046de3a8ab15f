// The two-bit table reader and the mixed-batch rule, fed as the engine feeds
// them: one 16-bit value per bus word, on an 8-bit and a 16-bit bus.
#include <gtest/gtest.h>

#include <vector>

#include "SchemeKit.h"
#include "bbm/controller/TwoBitTable.h"

namespace tb = two_bit_table;

namespace {

schemekit::Geometry Bus(u32 bits) {
  schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
  g.bus_bits = bits;
  return g;
}

// Signature at 512, version, one 0xFF after it; table bytes straight.
const tb::ReadLayout kLayout = {512, true, 1, tb::ReadLayout::kMainOnly, tb::kStraight, tb::kBadUnlessUsable,
                                tb::kOwnSelectLast, "TEST- ", 1};

struct ReaderRig {
  schemekit::KitHost host;
  schemekit::SchemeDriver drv;
  BadBlockMgr* s = nullptr;
  tb::Reader reader;
  std::vector<std::vector<u8>> bufs;
  std::vector<std::vector<u16>> words;

  explicit ReaderRig(u32 bits) : drv(host, Bus(bits)) {
    s = drv.Construct(0x1);
    drv.Initialize();
    bufs.assign(4, std::vector<u8>(s->m_page_sz_bytes));
    words.assign(4, std::vector<u16>(s->m_page_size + s->m_spare_sz));
    EXPECT_TRUE(reader.AllocFlags(&host, s->m_dev_blocks));
    reader.Begin(s->m_dev_blocks);
  }
  // A page in the module's byte order, with the main signature when `sig`.
  std::vector<u8> Page(const std::vector<u32>& bad, int kind = tb::kMain) const {
    std::vector<u8> p(s->m_page_sz_bytes, 0xFF);
    if (kind) {
      tb::PutSignature(&p[512], kind, 1);
    }
    for (u32 b : bad) tb::MarkBad(p.data(), b);
    return p;
  }
  // What the engine reads back for a page the writer delivered: the writer
  // swaps byte pairs on a 16-bit bus, the device holds (hi, lo) per word.
  void Deliver(int dut, std::vector<u8> page) {
    if (s->m_dev_word_size == 2) {
      for (size_t k = 0; k + 1 < page.size(); k += 2) std::swap(page[k], page[k + 1]);
      for (size_t k = 0; k < words[dut].size(); ++k)
        words[dut][k] = static_cast<u16>(page[2 * k] << 8 | page[2 * k + 1]);
    } else {
      for (size_t k = 0; k < words[dut].size(); ++k) words[dut][k] = page[k];
    }
  }
  u16 Analyze(int index, u32 block, u32 debug, const tb::ReadLayout& l = kLayout) {
    u16* w[4];
    u8* b[4];
    for (int d = 0; d < 4; ++d) w[d] = words[d].data(), b[d] = bufs[d].data();
    return reader.AnalyzePage(*s, l, index, block, w, b, debug);
  }
  void Only(std::initializer_list<int> duts) {
    for (int sk = 1; sk <= 4; ++sk) host.SetSocketActive(sk, false);
    for (int d : duts) host.SetSocketActive(4 - d, true);
  }
};

}  // namespace

TEST(TwoBitReader, RoundTripGivesTheFlagsOnBothBuses) {
  for (u32 bits : {8u, 16u}) {
    ReaderRig r(bits);
    r.Only({0, 1});
    r.Deliver(0, r.Page({5, 100, 2040}));
    r.Deliver(1, r.Page({0}));
    EXPECT_EQ(r.Analyze(0, 2044, 0), 0x3) << bits;
    std::vector<u8> info(2048, 0xEE);
    ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
    for (u32 b = 0; b < 2048; ++b) {
      const u8 want = (b == 5 || b == 100 || b == 2040 ? 1 : 0) | (b == 0 ? 2 : 0);
      ASSERT_EQ(info[b], want) << bits << " block " << b;
    }
    EXPECT_EQ(r.reader.m_nBBTFoundIndex, 0);
    EXPECT_EQ(r.reader.m_dwBBTBlock[0], 2044u);
    EXPECT_EQ(r.reader.m_dwBBTBlock[1], 2044u);
    EXPECT_TRUE(r.host.SocketFails().empty());
  }
}

TEST(TwoBitReader, PagesWithoutTheExactSignatureAddNothing) {
  ReaderRig r(8);
  r.Only({0});
  struct Case {
    int kind;
    int poke;  // page byte changed to 0x00, -1 none
  } cases[] = {{tb::kMirror, -1}, {0, -1}, {tb::kMain, 516}, {tb::kMain, 517}};
  for (const auto& c : cases) {
    auto p = r.Page({5}, c.kind);
    if (c.poke >= 0) p[c.poke] = 0;
    r.Deliver(0, p);
    EXPECT_EQ(r.Analyze(1, 2045, 0), 0) << c.kind << " " << c.poke;
  }
  EXPECT_EQ(r.reader.m_nBBTFoundIndex, -1);
  std::vector<u8> info(2048);
  EXPECT_FALSE(r.reader.GetBadBlockInfo(*r.s, info.data()));
}

TEST(TwoBitReader, MirrorTakenOnlyWhileTheDutHasNoTable) {
  ReaderRig r(8);
  r.Only({0});
  tb::ReadLayout l = kLayout;
  l.mirror = tb::ReadLayout::kMirrorUntabled;
  l.ff_after_version = 0;
  r.Deliver(0, r.Page({7}, tb::kMirror));
  EXPECT_EQ(r.Analyze(0, 2046, 0, l), 0x1);
  r.Deliver(0, r.Page({8}, tb::kMirror));
  EXPECT_EQ(r.Analyze(1, 2045, 0, l), 0);
  std::vector<u8> info(2048);
  ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
  EXPECT_EQ(info[7], 1);
  EXPECT_EQ(info[8], 0);
}

TEST(TwoBitReader, PairsOtherThanElevenCountBad) {
  const struct {
    u8 rule;
    bool b01, b10, b00;
  } cases[] = {{tb::kBadUnlessUsable, true, true, true}, {tb::kBadWhenLowCleared, false, true, false}};
  for (const auto& c : cases) {
    ReaderRig r(16);
    r.Only({0});
    auto p = r.Page({});
    p[2] = 0xF0 | 0x1 << 2 | 0x2;  // blocks 8..11: 10, 01, 11, 11
    p[3] = 0xFC;                   // block 12: 00
    r.Deliver(0, p);
    tb::ReadLayout l = kLayout;
    l.bad_pairs = c.rule;
    r.Analyze(0, 2044, 0, l);
    std::vector<u8> info(2048);
    ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
    EXPECT_EQ(info[8] != 0, c.b10);
    EXPECT_EQ(info[9] != 0, c.b01);
    EXPECT_EQ(info[10], 0);
    EXPECT_EQ(info[12] != 0, c.b00);
  }
}

TEST(TwoBitReader, TableListingItsOwnBlockSelectsTheLastBlockAtEveryDebugLevel) {
  for (u32 debug : {0u, 2u}) {
    ReaderRig r(8);
    r.Only({0});
    r.host.SelectAll(AlgorithmTypes::ERASE_SECTOR_OP, false);
    r.host.SelectAll(AlgorithmTypes::PROGRAM_SECTOR_OP, false);
    r.Deliver(0, r.Page({2045, 9}));
    EXPECT_EQ(r.Analyze(1, 2045, debug), 0x1);
    std::vector<u8> info(2048);
    ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
    EXPECT_EQ(info[2045], 0) << debug;
    EXPECT_EQ(info[9], 1);
    EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::ERASE_SECTOR_OP, 2047)) << debug;
    EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 2047)) << debug;
    EXPECT_EQ(r.host.EventLogContains(
                  "BBmark found: s:4 b:2045 i:1, Enabling Erase & Program for BBTABLE block."),
              debug != 0);
    EXPECT_EQ(r.host.EventLogContains("BB-Signature found in device: 4  block: 2045  index: 1"), debug != 0);
  }
}

TEST(TwoBitReader, FreshDeviceBesideATabledOneFails) {
  ReaderRig r(8);
  r.Only({0, 1});
  r.Deliver(0, r.Page({5}));
  r.Deliver(1, r.Page({}, 0));
  r.Analyze(0, 2044, 0);
  std::vector<u8> info(2048);
  ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  const auto& f = r.host.SocketFails()[0];
  EXPECT_EQ(f.op, 6);
  EXPECT_EQ(f.dut_mask, 0x02);
  EXPECT_EQ(f.address, 0x4242u);
  EXPECT_EQ(f.data, 1);
  EXPECT_EQ(f.text, "Fresh and Reprogram devices are mixed 0");
  EXPECT_EQ(info[5], 1);

  // No table on any socket: nothing decided, nobody failed.
  ReaderRig none(8);
  none.Only({0, 1});
  none.Deliver(0, none.Page({}, 0));
  none.Deliver(1, none.Page({}, 0));
  for (int i = 0; i < 4; ++i) none.Analyze(i, 2044 + i, 0);
  EXPECT_FALSE(none.reader.GetBadBlockInfo(*none.s, info.data()));
  EXPECT_FALSE(none.reader.GetBadBlockInfo(*none.s, nullptr));
  EXPECT_TRUE(none.host.SocketFails().empty());
}

TEST(TwoBitReader, DeviceSwappedForAFreshOneFailsInTheNextScan) {
  ReaderRig r(8);
  r.Only({0, 1});
  r.Deliver(0, r.Page({5}));
  r.Deliver(1, r.Page({6}));
  r.Analyze(0, 2044, 0);
  std::vector<u8> info(2048);
  ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
  EXPECT_TRUE(r.host.SocketFails().empty());

  r.reader.Begin(r.s->m_dev_blocks);
  r.Deliver(1, r.Page({}, 0));
  r.Analyze(0, 2044, 0);
  ASSERT_TRUE(r.reader.GetBadBlockInfo(*r.s, info.data()));
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x02);
  EXPECT_EQ(r.host.SocketFails()[0].address, 0x4242u);
  EXPECT_EQ(info[6], 0);
}

TEST(TwoBitReader, TopBlocksAscendingOrDescending) {
  int blk = 0, page = 7;
  ASSERT_TRUE(tb::QueryTopBlock(2048, 4, false, 0, blk, page));
  EXPECT_EQ(blk, 2044);
  EXPECT_EQ(page, 0);
  ASSERT_TRUE(tb::QueryTopBlock(2048, 4, false, 3, blk, page));
  EXPECT_EQ(blk, 2047);
  ASSERT_TRUE(tb::QueryTopBlock(2048, 2, true, 1, blk, page));
  EXPECT_EQ(blk, 2046);
  EXPECT_FALSE(tb::QueryTopBlock(2048, 4, false, 4, blk, page));
  EXPECT_FALSE(tb::QueryTopBlock(2048, 4, false, -1, blk, page));
}
