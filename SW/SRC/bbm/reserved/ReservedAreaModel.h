// Reserved blocks at the top of the device (or lower, where the settings place
// the area; its blocks are then left out of programming) stand in for bad
// blocks, and the NR table page (the last page of logical block 0) tells the
// target's boot code which reserved block replaces each bad block of the socket. One model for
// the Monahans schemes ("MON: ..." settings) and the boot-ROM scheme ("RBA
// area" settings); each scheme adds the spare-area code of its table page.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/ChunkLayout.h"
#include "bbm/HostMem.h"

class ReservedAreaModel : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  // A bad block goes to its replacement, every other block stays; `start` is not used.
  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start);

  u32 m_ReservedBlkCnt = 16;
  // First block above the reserved area.
  u32 m_ReservedAreaEnd = m_dev_blocks;
  unsigned char m_bUpdateECC = 0;
  // Pages P - 24 to P - 2 of logical block 0 stay erased.
  unsigned char m_bForceFFTables = 0;
  // Per socket: entry j replaces entry j of the socket's bad-block list.
  HostMem<u32> m_pReplaceBlk[4];
  HostMem<unsigned char> m_pNRPageBuf[4];
  // First block of the area, and whether replacements count down from its
  // end (else up from its start).
  u32 m_ReservedAreaStart = 0;
  unsigned char m_bReserveFromTop = 1;

 protected:
  // Settings, deselection of the top blocks and buffers: the "MON: ..."
  // settings, or the boot-ROM area with its code always written.
  void InitializeArea(bool boot_rom);
  virtual const char* File() const = 0;
  // Settings the spare code needs, read after "Spare area".
  virtual void ReadCodeSettings() {}
  // The table page's code over chunks; by default the six-byte Monahans code.
  virtual chunk_layout::ChunkLayout CodeLayout() const;
  // Whether the code fits the page (else 553 and no code is written).
  virtual bool CodeFits();
  // Writes the code into the merged table page.
  virtual void SpareCode(unsigned char* page);
  // A scheme's own socket check after the list checks (1: no socket left).
  virtual int SocketRule() { return 0; }

  // The boot-ROM BCH code of page bytes 0 to 2079, stored reversed from main
  // byte M + 32; `exchanged` codes a copy whose 16-bit words are byte-swapped.
  bool BootRomCodeFits();
  void BootRomCode(unsigned char* page, bool exchanged);

 private:
  void Refuse(const char* text);
  bool AreaAccepted();
  // The blocks replacements come from, [lo, hi), cut to the device.
  void AreaBounds(u32& lo, u32& hi) const;
  // Fails the socket when a programmed block's replacement lies outside the area (1: no socket left).
  int CheckReplacements(int dut);
  void Allocate();
  u32 Replacement(int dut, u32 j) const;
  void BuildTable(int dut);
  void Put16(unsigned char* p, u32 v) const;

  bool m_boot_rom = false;
  bool m_code_fits = false;
  // Entries of each replacement list, and the entries assigned at the last scan.
  u32 m_alloc_cnt = 0;
  u32 m_assigned[4] = {0, 0, 0, 0};
  const char* m_refusal = nullptr;
  char m_refusal_text[96] = {};
};

// Spare-code layouts of the table page: per 512 main bytes six code bytes at
// spare byte 40 + 6k (on a 16-bit bus exchanged in pairs), or eight 0xFF
// bytes at 8 + 16k left to the device's on-chip code.
namespace nr_code {

typedef void (*SixByteCode)(const unsigned char* data, unsigned char* code, unsigned char type);

inline void ExchangePairs(const unsigned char* c, unsigned char* out) {
  for (int k = 0; k < 6; k += 2) {
    out[k] = c[k + 1];
    out[k + 1] = c[k];
  }
}
template <SixByteCode F>
void Word8(const unsigned char* d, u32, unsigned char* p) {
  F(d, p, 1);
}
template <SixByteCode F>
void Word16(const unsigned char* d, u32, unsigned char* p) {
  unsigned char c[6];
  F(d, c, 2);
  ExchangePairs(c, p);
}
template <SixByteCode F>
chunk_layout::ChunkLayout SixByteLayout(u32 word_size) {
  return {.chunk_bytes = 512,
          .parity_offset = 40,
          .parity_stride = 6,
          .parity_bytes = 6,
          .encode = word_size == 2 ? &Word16<F> : &Word8<F>};
}

void OnChipFields(const unsigned char*, u32, unsigned char* p);
inline constexpr chunk_layout::ChunkLayout kOnChipFields = {
    .chunk_bytes = 512, .parity_offset = 8, .parity_stride = 16, .parity_bytes = 8, .encode = &OnChipFields};

}  // namespace nr_code
