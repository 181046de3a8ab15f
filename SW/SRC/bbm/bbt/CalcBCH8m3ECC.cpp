#include "bbm/bbt/CalcBCH8m3ECC.h"

#include "bbm/BchEncoder.h"
#include "bbm/GaloisField.h"
#include "ose.h"

namespace {

constexpr u32 kFieldPoly[2] = {0x201B, 0x402B};
constexpr u32 kFieldM[2] = {13, 14};
constexpr int kMaxT = 40;
constexpr u32 kRows = kMaxT / 2;

bool Supported(int t, int field) {
  return (field == 0 || field == 1) && t >= 2 && t <= kMaxT && t % 2 == 0;
}

constexpr u32 TextBytes(u32 f) {
  u32 n = 0;
  for (u32 t = 2; t <= kMaxT; t += 2) n += kFieldM[f] * t + 2;
  return n;
}

// All rows of both sets, built from the generator rule on first use.
struct GeneratorTexts {
  char text[TextBytes(0) + TextBytes(1)];
  const char* row[2][kRows];
  GeneratorTexts() : text{}, row{} {
    u32 at = 0;
    for (u32 f = 0; f < 2; ++f)
      for (u32 t = 2; t <= kMaxT; t += 2) {
        u64 g[ecc::kBchMaxWords + 1];
        const u32 d = ecc::BchGeneratorBuild(ecc::GaloisField(kFieldPoly[f]), t, g,
                                             ecc::kBchMaxWords + 1);
        if (!d || d > kFieldM[f] * t) continue;
        char* s = text + at;
        for (u32 i = 0; i <= d; ++i) s[i] = ((g[i / 64] >> (i % 64)) & 1u) ? '1' : '0';
        s[d + 1] = 0;
        row[f][t / 2 - 1] = s;
        at += kFieldM[f] * t + 2;
      }
  }
};

}  // namespace

const char* BchGeneratorText(int t, int field) {
  if (!Supported(t, field)) return nullptr;
  static const GeneratorTexts texts;
  return texts.row[field][t / 2 - 1];
}

void CalcBCH8m3ECC(int t, int nbits, int field, const unsigned char* data, unsigned char* out) {
  if (!Supported(t, field)) {
    ose::dbgprintf(
        "Usage error: <max errors> can be "
        "2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40\n");
    return;
  }
  const ecc::BchEncoder* code = ecc::BchCode(kFieldPoly[field], static_cast<u32>(t));
  if (!code || nbits < 0) return;
  ecc::BchRegister r;
  const u32 bytes = static_cast<u32>(nbits) / 8, rest = static_cast<u32>(nbits) % 8;
  code->Feed(r, data, bytes, ecc::BitOrder::kLsbFirst);
  // A trailing partial byte gives its low bits, bit 0 first.
  if (rest) code->FeedBits(r, ecc::kReverseBits8[data[bytes]] >> (8 - rest), rest);
  code->Pack(r, out, code->ParityBytes(), ecc::ParityPacking::kLsbFirst);
}
