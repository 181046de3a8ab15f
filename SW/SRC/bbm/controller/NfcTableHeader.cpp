/*
 * Writes the table header with its fixed parity and uses that same parity to test a sector
 * encoder. HeaderParity codes a sector holding nothing but the header, and ReportWrongParity
 * compares the result with the constants from KnownParity.
 */
#include "bbm/controller/NfcTableHeader.h"

#include <cstdio>
#include <cstring>

#include "bbm/BBMErrors.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/controller/TwoBitTable.h"
#include "ose.h"

namespace nfc_table {

namespace {
const u8 kMainParity[kParityBytes] = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const u8 kMirrorParity[kParityBytes] = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};
}  // namespace

const u8* KnownParity(int kind) {
  if (kind == two_bit_table::kMain) return kMainParity;
  if (kind == two_bit_table::kMirror) return kMirrorParity;
  return nullptr;
}

void PutHeader(u8* page, int kind) {
  const u8* parity = KnownParity(kind);
  // An unknown kind leaves the page untouched. The fixed parity fits only a sector whose data
  // bytes are all 0xFF, so it must be recomputed once blocks are marked.
  if (!parity || !two_bit_table::PutSignature(page + kHeaderAt, kind, 1)) return;
  page[kHeaderAt + 5] = 0xFF;
  page[kHeaderAt + 6] = 0xFF;
  std::memcpy(page + kParityAt, parity, kParityBytes);
}

void HeaderParity(SectorEncoder enc, int kind, u8* computed) {
  u8 sector[kSectorBytes];
  std::memset(sector, 0xFF, sizeof sector);
  PutHeader(sector, kind);
  // An encoder may take the low bits of byte 519 into its last symbol, so the parity just written
  // has to go.
  std::memset(sector + kParityAt, 0xFF, kParityBytes);
  enc(sector, computed, 0);
}

u32 ReportWrongParity(BadBlockMgr& s, const char* file, u16 line, int kind, const u8* computed, const char* fmt,
                      bool console) {
  const u8* known = KnownParity(kind);
  if (!known) return 0;
  u32 wrong = 0;
  for (u32 j = 0; j < kParityBytes; ++j) {
    // Each differing byte is reported and raised separately.
    if (computed[j] == known[j]) continue;
    ++wrong;
    char msg[80];
    std::snprintf(msg, sizeof msg, fmt, j, known[j], computed[j]);
    if (console)
      ose::dbgprintf("%s\n", msg);
    else
      s.m_flashapi_p->EvtLogWrite(msg);
    bbm_err::Raise(file, bbm_err::kFailed, line, "Bbt0 Signature has wrong ECC value.");
  }
  return wrong;
}

}  // namespace nfc_table
