// The TAVO table scheme: the sector codes of its table pages (checked against
// syndromes computed here), where the two copies go, blocks past the table's
// range, and a partition that reaches a table copy.
#include <gtest/gtest.h>

#include "TableRig.h"
#include "bbm/bbt/BBMgr_TAVO_MPF_BBT2.h"

using namespace tablerig;

namespace {

// The image blocks, then the top of the device as a job over the whole device
// would program it.
void ProgramAll(Rig& r) {
  r.drv.Program();
  r.drv.Program(2040, 8);
}

constexpr u32 kId = 0x134;

u32 Translated(Rig& r, u32 logical, int dut) {
  u32 phys[4];
  r.drv.Scheme()->BlockNumTranslate(logical, phys);
  return phys[dut];
}

// GF(2^10) over x^10 + x^3 + 1, computed bit by bit.
u32 Mul(u32 a, u32 b) {
  u32 p = 0;
  for (int i = 9; i >= 0; --i) {
    p <<= 1;
    if (p & 0x400) p ^= 0x409;
    if (b >> i & 1) p ^= a;
  }
  return p;
}

// Syndromes S1..S8 of the codeword: the complemented data symbols (first the
// highest degree), then the parity R7..R0 taken from the ten code bytes.
bool SyndromesVanish(const std::vector<u8>& data, const std::vector<u8>& code) {
  std::vector<u32> cw;
  for (u8 b : data) cw.push_back(static_cast<u8>(~b));
  u32 bits[80];
  for (u32 k = 0; k < 80; ++k) bits[k] = (static_cast<u8>(~code[k / 8]) >> (k % 8)) & 1u;
  for (u32 s = 0; s < 8; ++s) {
    u32 v = 0;
    for (u32 b = 0; b < 10; ++b) v |= bits[10 * s + b] << b;
    cw.push_back(v);
  }
  u32 alpha = 2;
  for (int i = 1; i <= 8; ++i) {
    u32 acc = 0;  // Horner from the highest degree
    for (u32 c : cw) acc = Mul(acc, alpha) ^ c;
    if (acc) return false;
    alpha = Mul(alpha, 2);
  }
  return true;
}

TEST(TavoTablePage, SectorCodesAndIdentification) {
  const struct {
    u32 bad;
    u32 byte;
    u8 value;
    std::vector<u8> code;
  } cases[] = {{5, 1, 0xF3, {0x22, 0xE6, 0x52, 0xA3, 0xFB, 0x0E, 0xAF, 0x62, 0xD7, 0xA6}},
               {0, 0, 0xFC, {0xAD, 0x61, 0xCE, 0xF3, 0xD0, 0xD1, 0x06, 0xFA, 0xD0, 0xC6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {{}, {}, {c.bad}, {}};
    ASSERT_NE(r.Up(kId, QmpPartition(0, 99, 6), bad), nullptr);
    ProgramAll(r);
    const auto* s = static_cast<const BBMgr_TAVO_MPF_BBT2*>(r.drv.Scheme());
    for (u32 blk : {2047u, 2046u}) {
      const u8* page = blk == 2047 ? s->m_pMainBBTPage[2] : s->m_pMirrorBBTPage[2];
      const std::vector<u8> p(page, page + 4320);
      // What the device holds where the socket is still in the job.
      if (c.bad) {
        EXPECT_EQ(r.Page(2, blk, 0), p);
      }
      EXPECT_EQ(p[c.byte], c.value);
      EXPECT_EQ(Bytes(p, 512, 10), c.code);
      EXPECT_TRUE(SyndromesVanish(Bytes(p, 0, 512), Bytes(p, 512, 10)));
      const bool main = blk == 2047;
      EXPECT_EQ(Bytes(p, 522, 8), main ? (std::vector<u8>{0x01, 0x42, 0x62, 0x74, 0x30, 0xFF, 0xFF, 0xFF})
                                       : (std::vector<u8>{0x01, 0x31, 0x74, 0x62, 0x42, 0xFF, 0xFF, 0xFF}));
      EXPECT_TRUE(SyndromesVanish(Bytes(p, 522, 8), Bytes(p, 530, 10)));
      EXPECT_EQ(Bytes(p, 540, 4320 - 540), std::vector<u8>(4320 - 540, 0xFF));
      EXPECT_FALSE(r.drv.Device().IsProgrammed(2, blk, 1));
    }
  }
}

TEST(TavoTablePage, AdapterReproducesTheStoredIdentificationCodes) {
  for (const u8* id : {BBMgr_TAVO_MPF_BBT2::kMainId, BBMgr_TAVO_MPF_BBT2::kMirrorId}) {
    u8 code[10];
    BBMgr_TAVO_MPF_BBT2::CalculateECC(code, id, 8);
    EXPECT_EQ(std::vector<u8>(code, code + 10), std::vector<u8>(id + 8, id + 18));
  }
  u8 ones[512], code[10];
  for (u8& b : ones) b = 0xFF;
  BBMgr_TAVO_MPF_BBT2::CalculateECC(code, ones, 512);
  EXPECT_EQ(std::vector<u8>(code, code + 10), std::vector<u8>(10, 0xFF));
}

TEST(TavoPlacement, CopiesOnTheHighestGoodBlocks) {
  const struct {
    std::vector<u32> bad;
    u32 main, mirror;
  } cases[] = {{{2047}, 2046, 2045}, {{2046}, 2047, 2045}, {{2045, 2047}, 2046, 2044}, {{2046, 2047}, 2045, 2044}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.main * 10000 + c.mirror);
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {c.bad, {}, {}, {}};
    ASSERT_NE(r.Up(kId, QmpPartition(0, 99, 6), bad), nullptr);
    EXPECT_EQ(Translated(r, 2047, 0), c.main);
    EXPECT_EQ(Translated(r, 2046, 0), c.mirror);
    EXPECT_EQ(Translated(r, 2047, 1), 2047u);
    EXPECT_TRUE(r.host.SocketFails().empty());
  }
}

TEST(TavoPlacement, BlockPastTheTableRangeRaises553) {
  Geometry g = Geometry::MT29C4G48();
  g.blocks = 8192;
  Rig r(g);
  const std::vector<u32> bad[4] = {{6143, 6144}, {}, {}, {}};
  ASSERT_NE(r.Up(kId, QmpPartition(0, 99, 6), bad), nullptr);
  const auto e = r.host.ErrorsWith(553);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text,
            "Can't find the location of Bad Block Marking in Bad Block Table. It would be exceeded the range.");
  ProgramAll(r);
  r.drv.Program(8184, 8);
  // Block 6143 is entered in sector 2: byte 6143 / 4 + 56.
  EXPECT_EQ(r.Page(0, 8191, 0)[6143 / 4 + 56], 0x3F);
}

TEST(TavoPlacement, PartitionReachingATableCopyFailsTheSocket) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{}, {2047}, {}, {}};
  ASSERT_NE(r.Up(kId, QmpPartition(2040, 2047, 6), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
  EXPECT_EQ(r.host.SocketFails()[0].op, 6);
}

}  // namespace
