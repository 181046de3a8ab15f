#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"

#include <cstdio>

#include "bbm/BchEncoder.h"

namespace {

constexpr u32 kPolyM13 = 0x201B;
constexpr u32 kPolyM14 = 0x5803;
constexpr int kMaxT = 40;

constexpr u32 kSectorBytes = 512;
constexpr u32 kSpareChunk = 16;
constexpr u32 kSpareDataBytes = 9;
constexpr u32 kSectorParityBytes = 7;

const unsigned char kErasedSpare[kSpareDataBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

void nand_calculate_ecc_BRCM_bch(const unsigned char* data, unsigned char* parity, int m, int n,
                                 int k, int t, int len, int count) {
  if ((m != 13 && m != 14) || t < 1 || t > kMaxT) {
    std::fprintf(stderr, "Field order = %d, t = %d is not supported\n", m, t);
    return;
  }
  const ecc::BchEncoder* code =
      ecc::BchCode(m == 13 ? kPolyM13 : kPolyM14, static_cast<u32>(t));
  if (!code) return;
  const u32 d = code->Degree();
  // The register is n - k cells wide and must hold the generator's remainder.
  if (k < 0 || len < 0 || count < 0 || n - k != static_cast<int>(d) ||
      8ull * static_cast<u32>(count) < d)
    return;
  ecc::BchRegister r;
  const u64 avail = 8ull * static_cast<u32>(len);
  const u64 used = static_cast<u64>(k) < avail ? static_cast<u64>(k) : avail;
  code->Feed(r, data, static_cast<size_t>(used / 8));
  if (used % 8)
    code->FeedBits(r, data[used / 8] >> (8 - used % 8), static_cast<u32>(used % 8));
  code->FeedZeroBits(r, static_cast<u64>(k) - used);
  code->Pack(r, parity, static_cast<u32>(count), ecc::ParityPacking::kMsbFirstRightAligned);
}

void BrcmSectorParity(const unsigned char* sector, u32 len, unsigned char* parity) {
  const ecc::BchEncoder* code = ecc::BchCode(kPolyM14, 4);
  ecc::BchRegister r;
  code->Feed(r, sector, len);
  code->Feed(r, kErasedSpare, kSpareDataBytes);
  code->Pack(r, parity, kSectorParityBytes, ecc::ParityPacking::kMsbFirst);
}

void GenEccReConstruct(unsigned char* page, u32 mainarea_sz_bytes) {
  const u32 sectors = mainarea_sz_bytes / kSectorBytes;
  for (u32 i = 0; i < sectors; ++i)
    BrcmSectorParity(page + kSectorBytes * i, kSectorBytes,
                     page + mainarea_sz_bytes + kSpareChunk * i + kSpareDataBytes);
}
