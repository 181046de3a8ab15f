// PocketMory file system: 1, 2 or 4 banks of seven partitions each (bank
// relative settings). Partition 2 (table of contents) starts on a good block,
// partition 3 is packed onto pairs of good blocks, bad blocks of partitions 4
// and 7 move to partition 6 (the reserved area), and partition 5 holds the
// bank's VFL context page: its bad-block list, group map and context states.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

// The VFL context record, little-endian at these offsets of its page.
namespace vfl_cxt {
constexpr u32 kSize = 2012;
constexpr u32 kBank = 0;       // u32
constexpr u32 kEntries = 4;    // u16[65]
constexpr u32 kEntryCount = 65;
constexpr u32 kZero134 = 134;  // u16
constexpr u32 kAllOnes = 136;  // u32
constexpr u32 kCxtIndex = 140; // u32
constexpr u32 kBadCount = 144; // u16
constexpr u32 kZero146 = 146;  // u16
constexpr u32 kZero148 = 148;  // u16
constexpr u32 kPlaneCount = 150;  // u16
constexpr u32 kList = 152;     // u16[800]
constexpr u32 kListEntries = 800;
constexpr u32 kGroupMap = 1752;  // 256 bytes
constexpr u32 kGroupMapBytes = 256;
constexpr u32 kStates = 2008;  // 4 bytes
constexpr u32 kStateBytes = 4;
}  // namespace vfl_cxt

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_SAMSUNG_Pocketmory() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  bool CheckInitialBad(u32 block, int socket) const { return !IsListedBad(socket, block); }
  void MakeVFLCxtLs();
  void MapBlocks();
  // Spare bytes of a generated page (kind 0: context-state page, 1: context
  // page); the caller has erased the spare area.
  void MakeSpareData(const u8* data, u8* spare, u32 kind) const;

  static constexpr int kParts = 7;
  u32 m_dwStart[kParts] = {};
  u32 m_dwEnd[kParts] = {};
  u32 m_dwLength[kParts] = {};
  u32 m_dwOption[kParts] = {};
  u32 m_dwPad[kParts] = {};
  u32 m_dwTotBankNum = 1;
  u32 m_dwBankStart[4] = {};
  u32 m_dwBankMapOffset[4] = {};
  u32 m_planes = 1;        // plane factor a
  u32 m_bank_blocks = 0;   // physical blocks per bank
  u32 m_chip_half = 0;     // H: half the blocks of a chip
  HostMem<u32> m_dwMap[4];
  HostMem<u8> m_pVFLCxt[4][4];
  unsigned char* m_pPageBuf[4] = {nullptr, nullptr, nullptr, nullptr};
  unsigned char* m_pBlankPage = nullptr;

 private:
  u32 S(int n) const { return m_dwStart[n - 1]; }
  u32 E(int n) const { return m_dwEnd[n - 1]; }
  u32 L(int n) const { return m_dwLength[n - 1]; }
  // The layout's first refusal text, or null when every index stays inside.
  const char* CheckLayout();
  const char* Refusal(int n, const char* field);
  void SelectForProgram();
  bool Allocate();
  void ContextPage(int s, u32 bank);
  void ToImageOrder(u8* page);
  void ContextStatePage(int s, u32 bank);
  // Partitions 4 and 7: each bad block of the pairs to its reserved block.
  void MapReplaced(int s, int n, bool& reserve_failed);
  bool Fail(int s, const char* format, bool& done);

  u32 m_replaced[4][4] = {};  // list entries of partitions 4 and 7
  const char* m_refusal = nullptr;
  char m_refusal_text[48] = {};
};
