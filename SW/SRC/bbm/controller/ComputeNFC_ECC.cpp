/*
 * Computes the nine parity bytes of a NAND controller sector and packs them into place. The public
 * encoders differ in what they feed for byte 519 and where the result goes; they share SectorCode,
 * which runs SectorParity and then packs the eight symbols. The calc_spare overloads only pack
 * symbols the caller already has.
 */
#include "bbm/controller/ComputeNFC_ECC.h"

#include "bbm/RsEncoder.h"
#include "ose.h"

namespace {

constexpr u32 kFieldPoly = 0x211;
constexpr u32 kSymbols = 462;
constexpr u32 kParityAt = 519;
constexpr u32 kParityBytes = 9;

// Parity symbols b0..b7 of data bytes 0..518, with byte519 supplying the top
// six bits of the last symbol (0xFF: none, after complementing).
void SectorParity(const unsigned char* data, unsigned char byte519, unsigned int* b) {
  const ecc::RsEncoder* rs = ecc::RsCode(kFieldPoly);
  ecc::RsRegister r;
  u32 acc = 0, have = 0, at = 0;
  // 462 symbols of 9 bits need 4158 bits, but 519 bytes give 4152. The last symbol thus holds the
  // 3 bits left in acc and, above them, the low 6 bits of byte519.
  for (u32 k = 0; k < kSymbols; ++k) {
    while (have < 9) {
      const u32 byte = at < kParityAt ? data[at] : byte519;
      acc |= (byte ^ 0xFFu) << have;
      have += 8;
      ++at;
    }
    rs->Feed(r, acc & 0x1FFu);
    acc >>= 9;
    have -= 9;
  }
  for (u32 i = 0; i < 8; ++i) b[i] = rs->Parity(r, i);
}

void PackParity(bool store, int t, const unsigned int* parity, unsigned char* sector) {
  if (!store || t <= 0) return;
  // For t = 4 this is 8 symbols, 72 bits, 9 bytes. For t = 3 it is 54 bits, of which 6 whole bytes
  // are stored.
  const u32 count = 2u * static_cast<u32>(t);
  ecc::PackSymbolsLsbFirst(parity, count, true, 9, sector + kParityAt, 9u * static_cast<u32>(t) / 4,
                           0xFF);
}

// Parity bytes of one sector, as calc_spare stores them.
void SectorCode(const unsigned char* data, unsigned char byte519, unsigned char* ecc) {
  unsigned int b[8];
  SectorParity(data, byte519, b);
  ecc::PackSymbolsLsbFirst(b, 8, true, 9, ecc, kParityBytes, 0xFF);
}

}  // namespace

int ComputeNFC_ECC_IMX35(const unsigned char* page, unsigned char* ecc, int offset) {
  const unsigned char* sector = page + offset;
  // Agrees with the IMX25 form only while the low six bits of byte 519 are all ones, so a caller
  // coding in place resets that byte to 0xFF first.
  SectorCode(sector, sector[kParityAt], ecc);
  return 0;
}

int ComputeNFC_ECC_IMX25(const unsigned char* page, unsigned char* ecc, int offset) {
  SectorCode(page + offset, 0xFF, ecc);
  ose::dbgprintf("ECC : ");
  for (u32 i = 0; i < kParityBytes; ++i) ose::dbgprintf("%2X ", ecc[i]);
  ose::dbgprintf("\n");
  return 0;
}

void calc_ecc(const unsigned char* data519, unsigned char* code16) {
  SectorCode(data519, 0xFF, code16 + 7);
}

int calc_spare(int t, const unsigned int* parity, unsigned char* sector) {
  PackParity(true, t, parity, sector);
  return 0;
}

void calc_spare(char no_store, int n, const unsigned int* symbols, unsigned char* sector528) {
  // The flag is inverted here: PackParity wants to know whether to store.
  PackParity(no_store == 0, n, symbols, sector528);
}
