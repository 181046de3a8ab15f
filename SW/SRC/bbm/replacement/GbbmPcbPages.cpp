/*
 * Fills caller-owned buffers with the control pages of the GBBM family and their spare bytes. The
 * main bytes have to be in place first, because PutSpare512 computes its code from the page it is
 * given. PutSector copies one sector and its spare piece, and the two page assemblers repeat it
 * over a larger page. EccGen3 hands its result over in the shared ecc_gen, which PutSpare512 reads
 * straight after the call.
 */
#include "bbm/replacement/GbbmPcbPages.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/EccGen3.h"
#include "ose.h"

namespace gbbm {

const unsigned char kMapTag[4] = {0xFE, 0xFC, 0x01, 0x00};

void PutHeader(unsigned char* main, const char* signature, u32 block) {
  std::memcpy(main, signature, 8);
  bo::PutLE16(main + 8, 1);
  bo::PutLE16(main + 10, static_cast<u16>(block));
  std::memset(main + 12, 0, 8);
}

u32 PutMap(const BadBlockMgr& m, int dut, unsigned char* main, u32 main_bytes, u32 sectors, const unsigned char* tag,
           u64 from, u64 to, u32 rba_start) {
  const u32 fit = main_bytes / kSectorBytes;
  if (sectors > fit) sectors = fit;
  // Tags go into each sector in use before the entries, so a socket with no bad block in range
  // still gets tagged, empty sectors.
  for (u32 s = 0; s < sectors; ++s) std::memcpy(main + s * kSectorBytes, tag, 4);
  u32 written = 0;
  for (u32 k = 0; k < m.ListedCount(dut) && written < sectors * kMapEntriesPerSector; ++k) {
    const u32 bad = m.ListedBlock(dut, k);
    if (bad < from || bad >= to) continue;
    // Entry 130 lands in sector 1 (130 / 127), slot 3, which is byte 512 + 4 + 12 = 528.
    unsigned char* e = main + (written / kMapEntriesPerSector) * kSectorBytes + 4 + 4 * (written % kMapEntriesPerSector);
    bo::PutLE16(e, static_cast<u16>(bad));
    bo::PutLE16(e + 2, static_cast<u16>(m.m_bad_blk_table[dut][k].replace_blk - rba_start));
    ++written;
  }
  return written;
}

void PutSpare512(const unsigned char* page, unsigned char* spare, u32 spare_bytes, unsigned char kind, u32 rba_start,
                 u32 dev_blocks, u32 pages_per_blk) {
  EccGen3(page, false);
  // Exactly full for the kinds with an address: 3 address bytes and 13 tail bytes.
  unsigned char v[16];
  u32 n = 0;
  switch (kind) {
    case kPartInfo:
      return;
    case kUnlockedHeader:
    case kLockedHeader:
    case kUnlockedMap: {
      // With rba_start 1000 and 64 pages per block the address is 64000, stored as 00 FA 00; the
      // unlocked map, two pages on, gets 02 FA 00.
      u32 address = rba_start * pages_per_blk;
      if (kind == kLockedHeader) address = (dev_blocks - 1) * pages_per_blk;
      if (kind == kUnlockedMap) address += 2;
      v[n++] = static_cast<unsigned char>(address);
      v[n++] = static_cast<unsigned char>(address >> 8);
      v[n++] = static_cast<unsigned char>(address >> 16);
      break;
    }
    default:
      break;
  }
  const unsigned char tail[] = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(v + n, tail, sizeof tail);
  n += sizeof tail;
  std::memcpy(spare, v, n < spare_bytes ? n : spare_bytes);
}

void PutSpareLarge(unsigned char* spare, u32 spare_bytes) {
  const unsigned char v[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
  std::memcpy(spare, v, spare_bytes < sizeof v ? spare_bytes : sizeof v);
}

// Option 8 being clear is what means swapped.
bool ImageWordsSwapped(const BadBlockMgr& m) { return m.m_dev_word_size == 2 && !m.m_flashapi_p->OptionFlagGet(8); }

void ToImageOrder(BadBlockMgr& m, unsigned char* buf, u32 bytes) {
  if (ImageWordsSwapped(m)) m.BBMgr_SwapEndian(buf, bytes, nullptr, 16);
}

void PutSector(unsigned char* page, const PageShape& g, u32 k, const unsigned char* main512,
               const unsigned char* spare16) {
  if (main512) std::memcpy(page + k * kSectorBytes, main512, kSectorBytes);
  if (spare16) std::memcpy(page + g.main_bytes + k * kSparePieceBytes, spare16, kSparePieceBytes);
}

void PutHeaderSectors(unsigned char* page, const PageShape& g, const unsigned char* header) {
  // Both sectors get the same 512 header bytes and the same 16 spare bytes.
  for (u32 k = 0; k < 2; ++k) PutSector(page, g, k, header, header + g.main_bytes);
}

void PutMapSectors(unsigned char* page, const PageShape& g, const unsigned char* map) {
  // The fill comes first: sectors 2 and 3 later receive only four tag bytes and must read erased
  // beyond them.
  std::memset(page, 0xFF, g.buf_bytes);
  for (u32 k = 0; k < 4; ++k) PutSector(page, g, k, k < 2 ? map : nullptr, map + g.main_bytes);
  for (u32 k = 2; k < 4; ++k) std::memcpy(page + k * kSectorBytes, map, 4);
}

}  // namespace gbbm

namespace gbbm {
void CheckKind(unsigned char kind, unsigned char last, const char* file, int line) {
  if (kind <= last) return;
  ose::dbgprintf("special_block = %d\n", kind);
  bbm_err::Raise(file, bbm_err::kFailed, static_cast<u16>(line), "Not a special block.");
}
}  // namespace gbbm
