#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "algo_sig.h"
#include "sha256.h"

namespace {

std::string Hex(const simcommon::Sha256::Digest& d) { return simcommon::HexUpper(d.data(), d.size()); }

TEST(Sha256Test, StandardVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
       "nopqrstu",
       "CF5B16A778AF8380036CE59E7B0492370B249B11E8F07A51AFAC45037AFEE9D1"},
      {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(simcommon::Sha256::Of(c.message.data(), c.message.size())), c.digest) << c.message.size();
    // Fed in uneven pieces that straddle block boundaries.
    simcommon::Sha256 s;
    for (size_t pos = 0, step = 1; pos < c.message.size(); pos += step, step = step * 3 % 127 + 1)
      s.Update(c.message.data() + pos, std::min(step, c.message.size() - pos));
    EXPECT_EQ(Hex(s.Final()), c.digest) << c.message.size();
  }
}

TEST(AlgoSigTest, BuildDateForm) {
  std::tm t{};
  t.tm_year = 117;
  t.tm_mon = 2;
  t.tm_mday = 21;
  t.tm_hour = 19;
  t.tm_min = 40;
  t.tm_sec = 29;
  EXPECT_EQ(simcommon::FormatBuildDate(t), "March 21 2017 19:40:29");
  t.tm_mon = 11;
  t.tm_mday = 1;
  t.tm_hour = 7;
  EXPECT_EQ(simcommon::FormatBuildDate(t), "December 1 2017 07:40:29");

  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"March 21 2017 19:40:29", true},   {"December 1 2017 07:40:29", true}, {"Mar 21 2017 19:40:29", false},
      {"March 01 2017 19:40:29", false},  {"March 21 17 19:40:29", false},    {"March 21 2017 24:00:00", false},
      {"March 21 2017 19:40:29 ", false}, {"March 21 2017 7:40:29", false},   {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(simcommon::IsBuildDate(c.text), c.ok) << c.text;
}

TEST(AlgoSigTest, TextRoundTripAndRefusals) {
  uint8_t block[simcommon::kAlgoSigSize] = {};
  std::memcpy(block, simcommon::kAlgoSigMagic, std::strlen(simcommon::kAlgoSigMagic));
  simcommon::AlgoSigFields f{"OSE 4.3.1", "GNU 12.2.0", "March 21 2017 19:40:29", "1", std::string(58, 'A')};
  std::string error;
  ASSERT_TRUE(simcommon::WriteAlgoSigText(block, sizeof block, f, &error)) << error;
  const char kText[] =
      "OS=OSE 4.3.1\nCompiler=GNU 12.2.0\nBuilddate=March 21 2017 19:40:29\nEncryption=1\nSignature=";
  EXPECT_EQ(std::memcmp(block + 40, kText, sizeof kText - 1), 0);
  EXPECT_EQ(block[40 + sizeof kText - 1 + 58], 0) << "no line feed after the last line";
  simcommon::AlgoSigFields back;
  ASSERT_TRUE(simcommon::ParseAlgoSig(block, sizeof block, &back, &error)) << error;
  EXPECT_EQ(back.compiler, f.compiler);
  EXPECT_EQ(back.signature, f.signature);

  f.compiler = std::string(1000, 'c');
  EXPECT_FALSE(simcommon::WriteAlgoSigText(block, sizeof block, f, &error));
  block[sizeof block - 1] = 1;
  EXPECT_FALSE(simcommon::ParseAlgoSig(block, sizeof block, &back, &error));
  EXPECT_EQ(error, "signature block not zero behind its text");
}

}  // namespace
