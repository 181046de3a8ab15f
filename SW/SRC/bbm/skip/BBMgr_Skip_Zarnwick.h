// Plain skipping; page 15 of the first logical block is replaced per socket by
// a page listing the socket's bad blocks between two magic words, with a
// CRC-32 of the main area in the spare area. Three or more bad blocks among
// blocks 0-3 fail the socket.
#pragma once
#include "bbm/HostMem.h"
#include "bbm/SkipScheme.h"

class BBMgr_Skip_Zarnwick : public SkipScheme {
 public:
  using SkipScheme::SkipScheme;
  ~BBMgr_Skip_Zarnwick() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  int BadBlocksReadNotify() override;

  // List entries the list page holds between its head and tail words.
  u32 ListCapacity() const { return m_mainarea_sz_bytes >= 12 ? (m_mainarea_sz_bytes - 12) / 4 : 0; }

  HostMem<unsigned char> m_bb_hi[4];
  HostMem<unsigned char> m_bb_lo[4];
  HostMem<u32> m_bb_list[4];
  HostMem<unsigned char> m_table_page[4];
  u32 m_bb_list_cnt[4] = {0, 0, 0, 0};
  u32 m_magic_head = 0;
  u32 m_magic_tail = 0;

 protected:
  const char* File() const override;

 private:
  // Fills the lists of one socket from its bad-block list; 1 when the host
  // says no socket is left after a failure.
  int MapBlocks(int dut);
  void BuildListPage(int dut);

  const char* m_refusal = nullptr;
};
