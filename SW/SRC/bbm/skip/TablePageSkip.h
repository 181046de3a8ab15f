// Plain skipping behind a table page in each socket's first good block: the
// page lists the socket's bad blocks behind a signature; an optional block
// offset moves the image up and leaves the table out.
#pragma once
#include "bbm/BBMgr_Skip.h"

class TablePageSkip : public BBMgr_Skip {
 public:
  // What tells the two table formats apart.
  struct Format {
    const char* signature;           // 13 characters
    bool wide_count;                 // count as a little-endian u16 at 16 (else a byte, 17 zero)
    u32 list_at;                     // first list entry; zeros from 18 up to it
    bool table_in_last_image_block;  // the table takes the image's own last block when it is short
    const char* file;
  };

  using BBMgr_Skip::BBMgr_Skip;
  ~TablePageSkip() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  // The table block, every page of which carries the socket's table page.
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

  unsigned char* m_table_page[4] = {nullptr, nullptr, nullptr, nullptr};
  u32 m_dev_blocks_offset = 0;

 protected:
  virtual const Format& TableFormat() const = 0;

 private:
  // Image blocks the good blocks hold beside the table and the offset.
  u32 Limit() const;
  u32 ProgCount() const;
  bool TableBlock(u32 blk) { return m_dev_blocks_offset == 0 && blk + 1 == NumBlocksProgGet(); }
  void BuildTable(int dut);

  const char* m_refusal = nullptr;
};
