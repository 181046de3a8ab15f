// Sector 0 of a two-bit table page in 528-byte sectors (i.MX25/i.MX35 NFC and
// the MECC layout): the 16-byte header at 512..527 - signature, version 1, two
// 0xFF bytes and the Reed-Solomon parity of a sector holding nothing else - and
// the writers' self-test of their encoder against that parity.
#pragma once
#include "lm_types.h"

class BadBlockMgr;

namespace nfc_table {

using SectorEncoder = int (*)(const unsigned char* page, unsigned char* ecc, int offset);

constexpr u32 kHeaderAt = 512;
constexpr u32 kParityAt = 519;
constexpr u32 kParityBytes = 9;
constexpr u32 kSectorBytes = 528;

// Known parity of the header sector of the main or mirror copy (null for another kind).
const u8* KnownParity(int kind);
// Writes the kind's header at page[512..527].
void PutHeader(u8* page, int kind);

// Parity `enc` gives for a sector that holds only the kind's header (data
// bytes 0xFF, byte 519 0xFF), into computed[0..8].
void HeaderParity(SectorEncoder enc, int kind, u8* computed);
// Compares computed parity with the kind's known one: for each differing byte j
// the line `fmt` (j, known, computed) goes to the event log (or the debug
// console) and 552 "Bbt0 Signature has wrong ECC value." is raised for `file`.
// Answers the number of differing bytes.
u32 ReportWrongParity(BadBlockMgr& s, const char* file, u16 line, int kind, const u8* computed, const char* fmt,
                      bool console);

}  // namespace nfc_table
