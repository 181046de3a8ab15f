// i.MX51 boot from NAND with 4096 + 224-byte pages: the i.MX31 placement, the
// boot structure patched per socket and protected by 14-byte BCH codes, and a
// bad-block table page ("BBDT") that the structure points to, filled per socket.
#pragma once
#include "bbm/skip/ImxBootSkip.h"
#include "bbm/PseudoWindow.h"

class BBMgr_Skip_MX51 : public ImxBootSkip {
 public:
  using ImxBootSkip::ImxBootSkip;
  ~BBMgr_Skip_MX51() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool HasSpecialBBmark() override { return m_mark_list != nullptr; }
  u16* GetSpecialBBmark() override { return m_mark_list; }

  static constexpr u32 kBootPages = 4;
  static constexpr u32 kMarkEntries = 200;
  // Bad blocks the table page holds between its count and its code.
  static constexpr u32 kTableEntries = 129;

  bool HasTableBlock() const { return m_has_table; }
  u32 TableBlock() const { return m_table_blk; }

 protected:
  const Layout& Boot() const override { return m_layout; }
  const char* OwnFile() const override;
  void PatchCodes(int dut, u8* copy) override;

 private:
  void FindTableBlock();
  bool FillTablePage(int dut, u8* page);
  bool AnyReserveClash() const;
  // The reserve's first block on the sockets where it has no block: blank
  // pages need none, data fails the socket.
  void DropReservePage(u32 blk, DATA_MODE_E& mode, unsigned char* data[4]);

  Layout m_layout{.area_bytes = 0, .entry_shift = 26};
  HostMem<u8> m_page_buf[4];
  HostMem<u16> m_mark_list;
  u32 m_table_blk = 0;
  bool m_has_table = false;
  // Per socket: the reserve's first block would land on the boot structure.
  bool m_reserve_clash[4] = {};
  // The reserve page given last (the streaming path asks again).
  pseudo_window::LastServed m_served;
};
