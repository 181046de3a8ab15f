// Codes of the skip schemes that write generated pages: the list-page
// checksum, the file-system page check words, the storage layer's 256-byte
// code, the system-block Reed-Solomon code and the update-area BCH code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugConsoleStub.h"
#include "Reference.h"
#include "bbm/skip/CalculateECC_SpareArea.h"
#include "bbm/skip/FS__ECC256_Calc.h"
#include "bbm/skip/calc_crc.h"
#include "bbm/skip/iGenBch.h"
#include "bbm/skip/shm_gen_ecc520.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 0xBAADFACE is stored as CE FA AD BA. n may be at most 4, since a larger one
// would shift a 32-bit value by its full width, and the caller must leave room for at + n bytes.
void PutLE(Bytes& b, size_t at, uint32_t v, int n) {
  for (int k = 0; k < n; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// ---- list-page checksum ----

Bytes ListPage(const std::vector<uint32_t>& bad) {
  // Signature, count, block numbers, then an end marker straight after the last number. For {5,
  // 300} the numbers sit at 8 and 12 and the marker at 16. At most 1021 numbers fit in the page,
  // and the rest of it stays 0xFF.
  Bytes p(4096, 0xFF);
  PutLE(p, 0, 0xBAADFACE, 4);
  PutLE(p, 4, static_cast<uint32_t>(bad.size()), 4);
  for (size_t i = 0; i < bad.size(); ++i) PutLE(p, 8 + 4 * i, bad[i], 4);
  PutLE(p, 8 + 4 * bad.size(), 0xCAFEDEAF, 4);
  return p;
}

// Standard CRC-32, bit by bit: initial all ones, final complement, no reflection.
uint32_t Crc32Msb(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i)
    for (int k = 7; k >= 0; --k) {
      // The feedback bit is the register's top bit against the next message bit, taken from bit 7
      // down.
      const uint32_t bit = ((c >> 31) ^ (p[i] >> k)) & 1u;
      c = (c << 1) ^ (bit ? 0x04C11DB7u : 0u);
    }
  return ~c;
}

TEST(ListPageCrc, PageVectorsAndStandardCrc) {
  struct Case {
    std::vector<uint32_t> bad;
    uint32_t crc;
  } cases[] = {{{}, 0x6F4111E3}, {{5, 300}, 0x37E97EEE}};
  for (const auto& c : cases) {
    const Bytes p = ListPage(c.bad);
    EXPECT_EQ(zarnwick::calc_crc(p.data(), 4096), c.crc);
    // The checksum equals the standard CRC of everything but the last four bytes, xored with those
    // four read big-endian. In these two pages they are 0xFF, so the xor just cancels the final
    // complement.
    const uint32_t tail = (uint32_t{p[4092]} << 24) | (p[4093] << 16) | (p[4094] << 8) | p[4095];
    EXPECT_EQ(zarnwick::calc_crc(p.data(), 4096), Crc32Msb(p.data(), 4092) ^ tail);
  }
  // Random bytes exercise the last word with something other than the constant tail of the list
  // pages, and at a second length.
  const Bytes r = ref::RandomBytes(2048, 7);
  const uint32_t tail = (uint32_t{r[2044]} << 24) | (r[2045] << 16) | (r[2046] << 8) | r[2047];
  EXPECT_EQ(zarnwick::calc_crc(r.data(), 2048), Crc32Msb(r.data(), 2044) ^ tail);
  // Entry 1 pushes a single one bit out of the register on the eighth shift, which leaves the
  // polynomial itself.
  EXPECT_EQ(zarnwick::crctab(1), 0x04C11DB7u);
}

// ---- file-system bad-block page ----

Bytes HccPage(const std::vector<uint16_t>& bad) {
  Bytes p(2112, 0xFF);
  const uint8_t sig[] = {0x42, 0x23, 0x1A, 0xBB};
  std::memcpy(p.data(), sig, 4);
  PutLE(p, 8, static_cast<uint32_t>(bad.size()), 2);
  for (size_t i = 0; i < bad.size(); ++i) PutLE(p, 10 + 2 * i, bad[i], 2);
  // The CRC covers bytes 8..2047, count and block list included, but neither the signature nor its
  // own field at 4..7.
  PutLE(p, 4, hcc_effs::BbPageCrc(p.data() + 8, 2040), 4);
  // This must come after the CRC is stored, because its 2048 bytes include that field. The result
  // goes to byte 2052, outside the range it covers.
  hcc_effs::CalculateECC_SpareArea(p.data() + 2052, p.data(), 2048);
  return p;
}

TEST(FsBadBlockPage, CheckWordVectors) {
  const Bytes p = HccPage({});
  EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 8), ref::Hex("7C 8C 68 81"));
  EXPECT_EQ(Bytes(p.begin() + 2052, p.begin() + 2056), ref::Hex("D9 FF 26 00"));
}

TEST(FsBadBlockPage, CheckWordsFollowTheirDefinitions) {
  const Bytes r = ref::RandomBytes(2048, 11);
  // The register starts at 1 and shifts right, taking each byte from bit 0 up.
  uint32_t c = 1;  // bit-serial CRC as defined
  for (uint8_t b : r)
    for (int k = 0; k < 8; ++k) c = ((c ^ (b >> k)) & 1u) ? (c >> 1) ^ 0x84088000u : c >> 1;
  EXPECT_EQ(hcc_effs::BbPageCrc(r.data(), 2048), c);
  Bytes one(2048, 0);
  // Byte 5 is the second byte of little-endian word 1, so bit 4 there is bit 12 of the word, and
  // 32 + 12 = 44. The product 45 * 0xFFFF is 0x2CFFD3, stored low byte first.
  one[5] = 0x10;  // word 1, bit 12: n = 44
  uint8_t out[4];
  hcc_effs::CalculateECC_SpareArea(out, one.data(), 2048);
  EXPECT_EQ(Bytes(out, out + 4), ref::Hex("D3 FF 2C 00"));  // 45 * 0xFFFF
}

// ---- 256-byte single-error code ----

TEST(Ecc256, Vectors) {
  Bytes zeros(256, 0), ones(256, 0xFF), abc(256, 0);
  std::memcpy(abc.data(), "abc", 3);
  // Zeros and ones give the same code, as each parity group holds an even number of bits. Bits 16
  // and 17 are zero in the value.
  EXPECT_EQ(segger::FS__ECC256_Calc(zeros.data()), 0xFCFFFFu);
  EXPECT_EQ(segger::FS__ECC256_Calc(ones.data()), 0xFCFFFFu);
  EXPECT_EQ(segger::FS__ECC256_Calc(abc.data()), 0xC0FFFCu);
  const uint32_t e = segger::FS__ECC256_Calc(ones.data());
  EXPECT_EQ(segger::EccHi(e), 0xFF);
  EXPECT_EQ(segger::EccLo(e), 0xFF);
  // The value has 0xFC in bits 16..23, yet 0xFF is expected here, so EccTop is not a plain shift.
  EXPECT_EQ(segger::EccTop(e), 0xFF);
}

TEST(Ecc256, EverySingleBitFlipChangesElevenCodeBits) {
  const Bytes base = ref::RandomBytes(256, 3);
  const uint32_t e0 = segger::FS__ECC256_Calc(base.data());
  for (int bit = 0; bit < 2048; ++bit) {
    Bytes d(base);
    d[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const uint32_t diff = e0 ^ segger::FS__ECC256_Calc(d.data());
    // A byte's place has eight bits and the position within it three. Each of these 11 has a pair
    // of code bits, and a flip changes exactly one of the pair.
    ASSERT_EQ(__builtin_popcount(diff), 11) << "bit " << bit;
    ASSERT_EQ(diff & 0x030000u, 0u);
    // The changed line bits spell the byte's place from its word's low byte.
    const uint32_t place = static_cast<uint32_t>(bit / 8) ^ 3u;
    for (int k = 0; k < 8; ++k) ASSERT_EQ((diff >> (2 * k + ((place >> k) & 1))) & 1u, 1u);
    for (int k = 0; k < 3; ++k) ASSERT_EQ((diff >> (18 + 2 * k + (((bit % 8) >> k) & 1))) & 1u, 1u);
  }
}

// ---- system-block Reed-Solomon code ----

const ref::Field& Gf10() {
  static const ref::Field f(10, 0x409);
  return f;
}

// The unit's 526 symbols, highest order first: data, then R0..R5 unpacked.
std::vector<uint32_t> RsCodeword(const Bytes& unit, const uint8_t* code) {
  std::vector<uint32_t> sym;
  for (size_t i = 0; i < 520; ++i) {
    uint32_t s = 0;
    // The byte is reversed into the top of the 10-bit symbol: bit 0 goes to bit 9 and bit 7 to bit
    // 2, so 0x01 becomes 0x200. The low two bits stay zero.
    for (int j = 0; j < 8; ++j) s |= ((unit[i] >> j) & 1u) << (9 - j);
    sym.push_back(s);
  }
  // Code bits are numbered from bit 7 of byte 0. Six 10-bit symbols fill 60 of the 64, and the
  // four left over are zeros at the front.
  auto bit = [&](int p) { return (code[p / 8] >> (7 - p % 8)) & 1u; };
  for (int k = 0; k < 4; ++k) EXPECT_EQ(bit(k), 0u);
  for (int k = 0; k < 6; ++k) {
    uint32_t r = 0;
    // Parity symbols arrive least significant bit first. A code starting 0A DD has the bits
    // 1010110111 from position 4, which makes R0 = 0x3B5.
    for (int j = 0; j < 10; ++j) r |= bit(4 + 10 * k + j) << j;
    sym.push_back(r);
  }
  return sym;
}

TEST(SystemBlockRs, Vectors) {
  uint8_t code[8];
  Bytes ones(520, 0xFF), zeros(520, 0);
  ASSERT_TRUE(quindel::shm_gen_ecc520(ones.data(), code));
  EXPECT_EQ(Bytes(code, code + 8), ref::Hex("0A DD C5 F4 61 41 F2 CB"));
  ASSERT_TRUE(quindel::shm_gen_ecc520(zeros.data(), code));
  EXPECT_EQ(Bytes(code, code + 8), Bytes(8, 0));
}

TEST(SystemBlockRs, CodewordVanishesAtTheSixRoots) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Bytes unit = ref::RandomBytes(520, seed);
    uint8_t code[8];
    ASSERT_TRUE(quindel::shm_gen_ecc520(unit.data(), code));
    const std::vector<uint32_t> sym = RsCodeword(unit, code);
    // Reversing puts R5 at x^0 and the first data byte at x^525.
    std::vector<uint32_t> c(sym.rbegin(), sym.rend());  // index i = x^i
    // The roots start at alpha^0 = 1, so one of the conditions is simply that the 526 symbols xor
    // to zero.
    for (uint32_t j = 0; j < 6; ++j) ASSERT_EQ(ref::Eval(Gf10(), c, j), 0u) << "alpha^" << j;
  }
}

// ---- update-area BCH code ----

const ref::Field& Gf14() {
  // 0x4443 is x^14 + x^10 + x^6 + x + 1.
  static const ref::Field f(14, 0x4443);
  return f;
}

TEST(UpdateAreaBch, Vectors) {
  struct Case {
    uint8_t fill;
    const char* code;
  } cases[] = {
      {0x00, "14 9E 3E 5C 77 4E 20 95 0B FC D4 21 62 D5 C6 31 A2 22 D1 F4 58"},
      {0xFF, "E5 70 D0 61 CE 39 8E 4F 90 F2 65 1C 92 78 B1 42 B3 54 9C B3 4B"},
  };
  for (const auto& c : cases) {
    // Spare bytes 0..8 belong to the message, which is why zero data still gets a nonzero code
    // while they hold 0xFF. The 21 code bytes go to 9..29.
    Bytes data(1024, c.fill), spare(32, 0xFF);
    ASSERT_TRUE(vrl::iGenBch(data.data(), spare.data()));
    EXPECT_EQ(Bytes(spare.begin() + 9, spare.begin() + 30), ref::Hex(c.code));
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 9), Bytes(9, 0xFF));
    EXPECT_EQ(spare[30], 0xFF);
    EXPECT_EQ(spare[31], 0xFF);
  }
}

TEST(UpdateAreaBch, CodewordHasZeroSyndromes) {
  Bytes data = ref::RandomBytes(1024, 5), spare = ref::RandomBytes(32, 6);
  ASSERT_TRUE(vrl::iGenBch(data.data(), spare.data()));
  // c[i] = coefficient of x^i of the 8432-bit codeword.
  ref::Bits c(8432, 0);
  // Within a byte the lower bit has the higher power: bit 7 of the last code byte is x^0, and bit
  // 0 of the first is x^167.
  for (int j = 0; j < 21; ++j)
    for (int k = 0; k < 8; ++k) c[8 * (20 - j) + k] = (spare[9 + j] >> (7 - k)) & 1;
  Bytes msg(data);
  msg.insert(msg.end(), spare.begin(), spare.begin() + 9);
  // Message bits run down from x^8431, least significant bit of each byte first, and end at x^168,
  // just above the parity.
  for (size_t n = 0; n < msg.size(); ++n)
    for (int b = 0; b < 8; ++b) c[8431 - (8 * n + b)] = (msg[n] >> b) & 1;
  // Odd powers are enough: squaring a binary polynomial's value at alpha^j gives its value at
  // alpha^2j. Zeros at 1, 3, .. 23 therefore cover alpha^1..alpha^24.
  for (uint32_t j = 1; j <= 23; j += 2) ASSERT_EQ(ref::EvalBinary(Gf14(), c, j), 0u) << "alpha^" << j;
}

}  // namespace
