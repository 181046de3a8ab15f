// What the FlashFX Pro 3.3 and Tera header schemes share: the top
// m_blk_bad_max blocks form a reserved area that replaces bad image blocks,
// two header blocks sit on the socket's highest good blocks, and one image
// block near the end of the image is replaced by the socket's "dBBM5.00"
// header page (geometry, header blocks, replacements, CRC-32).
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

namespace ffx_header {

// Header length for a reserved area of `reserved` blocks.
inline u32 Size(u32 reserved) { return reserved * 4 + 48; }
constexpr u32 kFree = 0xFFFFFFFFu;
constexpr u32 kHeaderTag = 0x10000000u;

struct Fields {
  u32 serial;
  u32 pages_per_blk;
  u32 main_bytes;
  u32 reserved;     // reserved blocks the header describes
  u32 dev_blocks;
  u32 next_block;   // stored in its low 24 bits
};

// IEEE 802.3 CRC-32 (reflected, start and result complemented).
u32 Crc32(const u8* data, u32 len);
// Size(f.reserved) bytes: the fields (little-endian), every entry free.
void WriteFields(u8* out, const Fields& f);
// Entry i describes physical block dev_blocks - 1 - i.
void SetEntry(u8* out, u32 i, u32 value);
// The CRC-32 of the `size` header bytes, computed with its field 0, stored.
void Seal(u8* out, u32 size);

}  // namespace ffx_header

// The differences between the members, as data.
struct FlashFXHeaderVariant {
  u32 bad_per_1024;          // default m_blk_bad_max: D x this / 1024
  u32 header_from_end;       // the header block is logical I - this
  bool upper_takes_header;   // m_HeaderPhyBlock is the upper of the two
};

class FlashFXHeaderModel : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  // The header pages in the header block: the socket's header over their main area.
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

  // Every socket's header; 0 on success, 15 when a buffer is missing.
  virtual u32 BMPBufferGenerate();

  u32 m_HeaderSize = 0;
  HostMem<unsigned char> m_pHeaderBuf[4];
  HostMem<unsigned char> m_pHeaderPageBuf[4];
  u32 m_ReservedAreaBlocks = 0;
  u32 m_SerialNumber = 0;
  u32 m_HeaderPhyBlockNext[4] = {0, 0, 0, 0};
  u32 m_HeaderPhyBlock[4] = {0, 0, 0, 0};

 protected:
  // The member's record and file text (set in its AfterPlacement).
  void SetUp(const FlashFXHeaderVariant& v, const char* file);
  // Logical block that carries the header pages; true for a header page.
  u32 HeaderBlock() const { return m_img_blocks - m_var->header_from_end; }
  bool IsHeaderPage(u32 blk, u32 page) const;
  // NANDCalcSwEcc of each 512-byte sector k of the main area, complemented,
  // at spare bytes from + 3k (those that fit the spare area).
  void PutSectorCodes(unsigned char* page, u32 from) const;
  const char* m_file = "";

 private:
  // Header blocks and replacements of socket s; true when no socket is left.
  bool PlaceSocket(int s);
  const FlashFXHeaderVariant* m_var = nullptr;
  u32 m_buf_header_size = 0;
  // False while the image is too short for a header block.
  bool m_image_ok = false;
  // The first reason Initialize could not set up the headers (a short image,
  // no header buffers): every socket fails with it at power-up.
  const char* m_refusal = nullptr;
  void RefuseNoMemory();
};
