// Reed-Solomon codes: the i.MX NFC sector code over GF(2^9) and the 512-symbol
// code over GF(2^10).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugConsoleStub.h"
#include "Reference.h"
#include "bbm/RsEncoder.h"
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/ReedSolomonECC.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- GF(2^9) NFC sector code ----

const ref::Field& Gf9() {
  // 0x211 is x^9 + x^4 + 1. The function-local static builds the field on first use and shares it
  // with later calls.
  static const ref::Field f(9, 0x211);
  return f;
}

// The 462 symbols of a sector as the controller forms them: bytes 0..518
// complemented, read as a little-endian bit stream, 9 bits per symbol.
std::vector<uint32_t> NfcSymbols(const uint8_t* sector) {
  ref::Bits bits;
  for (int i = 0; i < 519; ++i)
    for (int k = 0; k < 8; ++k) bits.push_back(((sector[i] ^ 0xFF) >> k) & 1);
  // 519 bytes give 4152 bits but 462 symbols take 4158, so six zero bits are appended. Symbol 461
  // starts at bit 4149 and therefore holds just bits 5..7 of byte 518 below those zeros.
  bits.resize(462 * 9, 0);
  std::vector<uint32_t> sym(462);
  for (int s = 0; s < 462; ++s)
    for (int k = 0; k < 9; ++k) sym[s] |= uint32_t{bits[9 * s + k]} << k;
  return sym;
}

// Parity bytes: N = r0 * 2^63 + r1 * 2^54 + .. + r7, byte j = bits 8j..8j+7, complemented.
template <class Sym>
Bytes NfcPack(const Sym& r) {
  // Eight 9-bit symbols fill the nine bytes exactly. r7 lies lowest: byte 0 is its low eight bits,
  // and bit 0 of byte 1 is its bit 8. Because of the final complement a zero remainder packs to
  // nine 0xFF bytes.
  ref::Bits n(72, 0);
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 9; ++b) n[9 * (7 - k) + b] = (r[k] >> b) & 1;
  Bytes out(9);
  for (int j = 0; j < 9; ++j) {
    for (int b = 0; b < 8; ++b) out[j] |= n[8 * j + b] << b;
    out[j] ^= 0xFF;
  }
  return out;
}

Bytes NfcReference(const uint8_t* sector) {
  return NfcPack(ref::RsRemainder(Gf9(), NfcSymbols(sector), ref::RsGenerator(Gf9(), 8)));
}

// The string lands at byte 512, so seven characters end at byte 518, the last one NfcSymbols
// reads. It may hold at most 16 bytes, as the copy has no bound of its own.
Bytes Sector(const std::string& spare7) {
  Bytes s(528, 0xFF);
  std::memcpy(s.data() + 512, spare7.data(), spare7.size());
  return s;
}

enum class Nfc { kImx35, kImx25, kCalcEcc };

// The two ComputeNFC functions take the offset as an argument, while calc_ecc gets a pointer that
// is already advanced.
Bytes RunNfc(Nfc which, const Bytes& page, int offset = 0) {
  Bytes ecc(9, 0);
  switch (which) {
    case Nfc::kImx35: ComputeNFC_ECC_IMX35(page.data(), ecc.data(), offset); break;
    case Nfc::kImx25: ComputeNFC_ECC_IMX25(page.data(), ecc.data(), offset); break;
    case Nfc::kCalcEcc: {
      uint8_t code16[16];
      // calc_ecc puts the parity in bytes 7..15 of a 16-byte buffer. The 0x5A fill shows whether
      // bytes 0..6 were left alone.
      std::memset(code16, 0x5A, sizeof code16);
      calc_ecc(page.data() + offset, code16);
      for (int i = 0; i < 7; ++i) EXPECT_EQ(code16[i], 0x5A) << "code16 head overwritten";
      std::memcpy(ecc.data(), code16 + 7, 9);
      break;
    }
  }
  return ecc;
}

TEST(NfcReedSolomon, GeneratorFromTheField) {
  // Coefficients run from x^0 upwards. The constant term is the product of the roots
  // alpha^1..alpha^8, so its log is 1 + 2 + .. + 8 = 36. Coefficient 8 is 1 because the generator
  // is monic.
  const uint32_t logs[8] = {36, 427, 227, 130, 112, 121, 209, 400};
  const uint32_t values[8] = {197, 162, 381, 3, 158, 314, 429, 510};
  const ecc::RsEncoder* rs = ecc::RsCode(0x211);
  ASSERT_NE(rs, nullptr);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(rs->Generator(i), values[i]) << i;
    EXPECT_EQ(Gf9().log[values[i]], logs[i]) << i;
  }
  EXPECT_EQ(rs->Generator(8), 1u);
}

TEST(NfcReedSolomon, KnownSectors) {
  const struct {
    const char* what;
    Bytes sector;
    const char* parity;
  } cases[] = {
      {"erased", Bytes(528, 0xFF), "FF FF FF FF FF FF FF FF FF"},
      {"Bbt0 header", Sector(std::string("Bbt0\x01\xFF\xFF", 7)), "C8 7C A1 AC F5 D9 62 B7 EB"},
      {"1tbB header", Sector(std::string("1tbB\x01\xFF\xFF", 7)), "C8 2B 8B C6 30 9A EB 9B 35"},
  };
  // The erased sector complements to zero symbols, whose remainder is zero, and the complement on
  // output turns that into 0xFF bytes.
  for (const auto& c : cases)
    for (Nfc which : {Nfc::kImx35, Nfc::kImx25, Nfc::kCalcEcc})
      EXPECT_EQ(RunNfc(which, c.sector), ref::Hex(c.parity)) << c.what << " " << int(which);
}

TEST(NfcReedSolomon, AgreesWithSymbolSerialDivision) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Bytes s = ref::RandomBytes(528, seed);
    // The i.MX35 variant takes byte 519 into account, whereas NfcSymbols pads with zeros after
    // byte 518. 0xFF complements to zero, which makes the two agree.
    s[519] = 0xFF;
    const Bytes expect = NfcReference(s.data());
    EXPECT_EQ(RunNfc(Nfc::kImx35, s), expect) << seed;
    EXPECT_EQ(RunNfc(Nfc::kImx25, s), expect) << seed;
    EXPECT_EQ(RunNfc(Nfc::kCalcEcc, s), expect) << seed;
  }
}

TEST(NfcReedSolomon, CodewordHasTheGeneratorsRoots) {
  // Byte 519 can stay random here, since the i.MX25 variant ignores it.
  const Bytes s = ref::RandomBytes(528, 77);
  const Bytes parity = RunNfc(Nfc::kImx25, s);
  // Codeword coefficients, x^0 first: parity symbols r0..r7 then the data symbols reversed.
  const auto sym = NfcSymbols(s.data());
  // Undoes NfcPack: complement, lay out the 72 bits, then take r0 from the top nine.
  ref::Bits n(72);
  for (int j = 0; j < 9; ++j)
    for (int b = 0; b < 8; ++b) n[8 * j + b] = ((parity[j] ^ 0xFF) >> b) & 1;
  std::vector<uint32_t> c(8);
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 9; ++b) c[k] |= uint32_t{n[9 * (7 - k) + b]} << b;
  // sym[461] becomes the coefficient of x^8 and sym[0] that of x^469, giving 470 coefficients with
  // the parity.
  for (int i = 461; i >= 0; --i) c.push_back(sym[i]);
  // Data times x^8 plus its remainder is a multiple of the generator, so it is zero at each of the
  // generator's eight roots. This needs no second division to compare with.
  for (uint32_t j = 1; j <= 8; ++j) EXPECT_EQ(ref::Eval(Gf9(), c, j), 0u) << j;
}

TEST(NfcReedSolomon, WhichBytesCount) {
  Bytes s = ref::RandomBytes(528, 3);
  s[519] = 0xFF;
  const Bytes base = RunNfc(Nfc::kImx35, s);
  Bytes t = s;
  for (int i = 520; i < 528; ++i) t[i] ^= 0x5A;
  EXPECT_EQ(RunNfc(Nfc::kImx35, t), base) << "bytes 520..527";
  // Bytes 520..527 are still altered at this point; the check above has shown that they make no
  // difference to the i.MX35 result.
  t[519] = 0x00;
  EXPECT_EQ(RunNfc(Nfc::kImx25, t), base) << "byte 519, IMX25";
  EXPECT_EQ(RunNfc(Nfc::kCalcEcc, t), base) << "byte 519, calc_ecc";
  EXPECT_NE(RunNfc(Nfc::kImx35, t), base) << "byte 519, IMX35 keeps it";
  t = s;
  // Bit 7 of byte 518 is the last message bit, bit 2 of symbol 461, so this catches an encoder
  // that stops short of the end.
  t[518] ^= 0x80;
  EXPECT_NE(RunNfc(Nfc::kImx25, t), base) << "byte 518";
}

TEST(NfcReedSolomon, SecondSectorOfAPage) {
  Bytes page = ref::RandomBytes(2 * 528, 4);
  // Byte 519 is counted from the start of the second sector, hence 528 + 519. It is set to 0xFF
  // for the i.MX35 variant, as in the random-sector test.
  page[528 + 519] = 0xFF;
  const Bytes second(page.begin() + 528, page.end());
  EXPECT_EQ(RunNfc(Nfc::kImx35, page, 528), NfcReference(second.data()));
  EXPECT_EQ(RunNfc(Nfc::kImx25, page, 528), NfcReference(second.data()));
}

TEST(NfcReedSolomon, Imx25PrintsTheParity) {
  // Clearing before each run leaves the text of a single call to compare, including the space
  // before the newline.
  testconsole::Text().clear();
  RunNfc(Nfc::kImx25, Sector(std::string("Bbt0\x01\xFF\xFF", 7)));
  EXPECT_EQ(testconsole::Text(), "ECC : C8 7C A1 AC F5 D9 62 B7 EB \n");
  testconsole::Text().clear();
  RunNfc(Nfc::kImx25, Bytes(528, 0xFF));
  EXPECT_EQ(testconsole::Text(), "ECC : FF FF FF FF FF FF FF FF FF \n");
}

TEST(NfcReedSolomon, CalcSparePacking) {
  const unsigned int sym[8] = {0x1A5, 0x003, 0x100, 0x0FF, 0x17E, 0x001, 0x1FF, 0x0C3};
  // The last symbol 0x0C3 gives byte 0 as ~0xC3 = 0x3C. Its bit 8 is 0 and the next symbol is
  // 0x1FF, so byte 1 is ~0xFE = 0x01.
  const Bytes expect = NfcPack(sym);
  Bytes sector(528, 0x11);
  EXPECT_EQ(calc_spare(4, sym, sector.data()), 0);
  // The nine bytes fill 519..527, the end of the sector; the following check guards the byte just
  // before them.
  EXPECT_EQ(Bytes(sector.begin() + 519, sector.end()), expect);
  EXPECT_EQ(sector[518], 0x11);

  Bytes other(528, 0x11);
  calc_spare(char{0}, 4, sym, other.data());
  EXPECT_EQ(other, sector);
  Bytes untouched(528, 0x11);
  calc_spare(char{1}, 4, sym, untouched.data());
  EXPECT_EQ(untouched, Bytes(528, 0x11)) << "no-store flag";
}

// ---- GF(2^10) code ----

const ref::Field& Gf10() {
  // 0x409 is x^10 + x^3 + 1.
  static const ref::Field f(10, 0x409);
  return f;
}

Bytes Rs10(const Bytes& row) {
  // Eight parity symbols of 10 bits make 80 bits, exactly ten bytes.
  Bytes ecc(10, 0);
  Compute512_ReedSolomon(row.data(), ecc.data());
  return ecc;
}

TEST(ReedSolomon10, GeneratorFromTheField) {
  const uint32_t values[9] = {0x344, 0x24B, 0x03A, 0x3A0, 0x297, 0x143, 0x033, 0x1FE, 0x001};
  // The first log is again 36, the sum of 1..8, because the roots are alpha^1..alpha^8 in this
  // field too.
  const uint32_t logs[8] = {36, 567, 403, 407, 607, 398, 385, 540};
  const ReedSolomonECC rs;
  EXPECT_EQ(rs.N(), 520u);
  EXPECT_EQ(rs.K(), 512u);
  EXPECT_EQ(rs.T(), 4u);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(rs.Generator(i), values[i]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rs.Field().AlphaFromIndex(logs[i]), values[i]) << i;
  EXPECT_EQ(ref::RsGenerator(Gf10(), 8), std::vector<uint32_t>(values, values + 9));
}

TEST(ReedSolomon10, KnownRows) {
  Bytes one_last(512, 0), one_first(512, 0);
  // With D(x) = 1 the parity is x^8 mod g, the generator without its leading term. 0x344 and 0x24B
  // then pack to 0x44 and 0x2F: the second byte holds the top two bits of 0x344 below the low six
  // of 0x24B.
  one_last[511] = 1;
  one_first[0] = 1;
  const struct {
    const char* what;
    Bytes row;
    const char* ecc;
  } cases[] = {
      {"zero", Bytes(512, 0), "00 00 00 00 00 00 00 00 00 00"},
      {"D(x) = 1", one_last, "44 2F A9 03 E8 97 0E 35 83 7F"},
      {"byte 0 = 1", one_first, "5C 5C D9 72 C7 93 07 A1 BD 73"},
      {"all FF", Bytes(512, 0xFF), "3F 27 56 F5 29 D8 61 D9 9D 14"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rs10(c.row), ref::Hex(c.ecc)) << c.what;
}

// Unpacks the 80-bit stream R_0 first, each symbol least significant bit first.
std::vector<uint32_t> Unpack10(const Bytes& ecc) {
  std::vector<uint32_t> r(8, 0);
  // Symbols straddle bytes: stream bits 8 and 9 are the top bits of R_0, and bit 10, which is bit
  // 2 of byte 1, begins R_1.
  for (int s = 0; s < 80; ++s) r[s / 10] |= uint32_t((ecc[s / 8] >> (s % 8)) & 1) << (s % 10);
  return r;
}

TEST(ReedSolomon10, AgreesWithDivisionAndHasTheRoots) {
  const auto g = ref::RsGenerator(Gf10(), 8);
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const Bytes row = ref::RandomBytes(512, seed);
    const auto r = Unpack10(Rs10(row));
    // Each byte becomes one 10-bit symbol with its top two bits zero. row[0] has the highest
    // power, x^519, and row[511] has x^8.
    std::vector<uint32_t> sym(row.begin(), row.end());
    EXPECT_EQ(r, ref::RsRemainder(Gf10(), sym, g)) << seed;
    std::vector<uint32_t> c(r);
    for (int i = 511; i >= 0; --i) c.push_back(row[i]);
    for (uint32_t j = 1; j <= 8; ++j) EXPECT_EQ(ref::Eval(Gf10(), c, j), 0u) << seed << " " << j;
  }
}

// A preset register or a complement on output would add a constant, which cancels in ea ^ eb but
// not in ex, so this also shows that the code has neither.
TEST(ReedSolomon10, LinearUnderXor) {
  const Bytes a = ref::RandomBytes(512, 21), b = ref::RandomBytes(512, 22);
  Bytes x(512);
  for (int i = 0; i < 512; ++i) x[i] = a[i] ^ b[i];
  const Bytes ea = Rs10(a), eb = Rs10(b), ex = Rs10(x);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ex[i], ea[i] ^ eb[i]);
}

TEST(ReedSolomon10, EncodeWithInvertedSymbols) {
  // The TAVO convention: complemented bytes as symbols.
  const Bytes row = ref::RandomBytes(512, 31);
  Bytes inv(512);
  for (int i = 0; i < 512; ++i) inv[i] = row[i] ^ 0xFF;
  uint32_t p[8], q[8];
  const ReedSolomonECC rs;
  // The mask 0xFF on the plain row must act like complementing the bytes beforehand and encoding
  // with mask 0.
  rs.Encode(row.data(), 512, 0xFF, p);
  rs.Encode(inv.data(), 512, 0x00, q);
  EXPECT_EQ(std::vector<uint32_t>(p, p + 8), std::vector<uint32_t>(q, q + 8));
  EXPECT_EQ(std::vector<uint32_t>(q, q + 8), Unpack10(Rs10(inv)));
}

TEST(ReedSolomon10, FieldOperations) {
  const BinaryGaloisField f;
  EXPECT_EQ(f.PrimitivePolynomial(), 0x409u);
  EXPECT_EQ(f.Size(), 1024u);
  // The nonzero elements form a cycle of 1023 powers, so index 1023 comes back to 1.
  EXPECT_EQ(f.AlphaFromIndex(1023), 1u);
  EXPECT_EQ(f.AlphaFromIndex(0), 1u);
  EXPECT_EQ(f.AlphaFromIndex(10), 0x9u);  // x^10 = x^3 + 1
  EXPECT_EQ(f.Multiply(0, 0x3FF), 0u);
  EXPECT_EQ(f.Multiply(0x3FF, 0), 0u);
  for (uint32_t a : {1u, 2u, 0x155u, 0x3FFu})
    for (uint32_t b : {1u, 0x200u, 0x2AAu, 0x3FFu}) EXPECT_EQ(f.Multiply(a, b), Gf10().Mul(a, b));
  // Only the low 16 bits of a take part; a short product stays unreduced.
  EXPECT_EQ(f.Multiply(0x10003, 0x5), f.Multiply(0x3, 0x5));
  // (x + 1)(x^2 + 1) = x^3 + x^2 + x + 1, of degree 3, which is too low for any reduction.
  EXPECT_EQ(f.Multiply(0x3, 0x5), 0xFu);
  // Order gives the position of the highest set bit. It returns 0 for both 0 and 1, so it cannot
  // tell them apart.
  EXPECT_EQ(BinaryGaloisField::Order(0), 0);
  EXPECT_EQ(BinaryGaloisField::Order(1), 0);
  EXPECT_EQ(BinaryGaloisField::Order(0x409), 10);
  EXPECT_EQ(BinaryGaloisFieldElement(0x80000000u).Order(), 31);
  // The table is indexed by degree: 0x201B has its top bit at 13, and 0x1100B at 16.
  EXPECT_EQ(BinaryGaloisField::primPoly[13], 0x201Bu);
  EXPECT_EQ(BinaryGaloisField::primPoly[16], 0x1100Bu);
}

}  // namespace
