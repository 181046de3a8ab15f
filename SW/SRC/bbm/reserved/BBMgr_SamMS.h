// Windows CE style: per socket a BBFI table (reserved count, then one entry
// per device block: 0xFFFF or its replacement) in the highest good block,
// replacements taken downward below it. Image page 0 goes to page 0 of the
// table block; every other image page moves one page towards the start.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

class BBMgr_SamMS : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_SamMS() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  // Address of the table entry of device block j (entry 1 + j).
  u8* GetPointerToBlockInBBFI(u8* table, u32 j) const;

  struct BBFI_INFO {
    u32 table_blk = 0;
    u32 used_cnt = 0;
    u32 next_repl = 0;
    HostMem<u8> pBBFI;
  };
  BBFI_INFO m_BBFIInfo[4];
  HostMem<u8> m_pImagePage0;
  HostMem<u8> m_pNextBlkPage0;
  HostMem<u8> m_pSpare0;
  u32 m_BBFISize = 0;
  u32 m_spare_bytes = 0;

 private:
  u32 TableBlock() const { return m_dev_blocks - m_blk_bad_max - 1; }
  // Byte offset of table entry e.
  u64 EntryAt(u64 e) const;
  // Builds socket s's table; 1 when its failure report left no socket.
  int BuildTable(int s);
  void PutEntry(int s, u32 e, u16 v);
  // A table word in the image's byte order: low byte first, exchanged on a
  // 16-bit device whose image words are swapped (option 8 false).
  void PutWord(u8* at, u16 v) const;
  // Raw page at `offset` into m_pNextBlkPage0, however the host splits it;
  // erased where the image ends. False when a page inside the image is short.
  bool Fetch(u64 offset);

  const char* m_refusal = nullptr;
};
