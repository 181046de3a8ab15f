// The MediaTek RFN/TB4/DU7 layout that schemes 0xB2 and 0xB9 share: header
// blocks at the front of the image, up to 16 code partitions placed by one of
// three "Feature set" styles, a file system spread over regions of 256 blocks
// (FMD4) or placed through the remap tables the image carries (FMD5), and the
// list, space, address, ex-header and mapping-table pages rebuilt per socket.
// Everything read from the image is checked before a map is built from it.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/mediatek/MTKRegionWalk.h"

class MTKRfnModel : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kNoPart = 0xFFFFFFFFu;
  static constexpr u32 kFmd5 = 0x500;
  static constexpr u32 kExBytes = 128;
  static constexpr u32 kRemapBytes = 10;
  static constexpr u32 kMaxGroups = 8;
  static constexpr u32 kRegionHeader = 48;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~MTKRfnModel() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

  // One FMD5 region as read from its header; log_blk_num and
  // mapping_table_size lead, as the platform keeps them.
  struct RemapRegion {
    u32 log_blk_num;         // image block of the region's mapping-table block
    u32 mapping_table_size;  // bytes
    u32 header_blocks;       // w0
    u32 groups;              // GroupNum
    u32 phys_num;            // PhysicalBlkNum: entries of the region table
    u32 data_num;            // DataBlknum
    u32 rvd_start;           // RvdBlkStartAddr
    u32 first_block;         // image block of the region header
  };

  // Image bytes at `offset` into dst, every count the host delivers checked;
  // false when the image does not hold them all.
  bool ImageRead(u64 offset, u8* dst, u32 n) const;
  // The image's four-byte number at a byte offset (on a 16-bit bus each 16-bit
  // unit exchanged first).
  bool ImageLE32(u64 offset, u32* v) const;
  // GetPhyBlkForFS: the number at image byte offset + 4j.
  bool GetPhyBlkForFS(u64 offset, u32 j, u32* v) const { return ImageLE32(offset + u64{4} * j, v); }
  // GetBlkDataInFile: entry i of the FMD5 map table (main-area bytes counted).
  bool GetBlkDataInFile(u32 i, u32* v) const;
  static u32 SwapEndian(u32 v) { return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24; }
  static u16 SwapEndian(u16 v) { return static_cast<u16>(v >> 8 | v << 8); }

  u32 m_dwPartitionStartBlock[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwPartitionAttribute[kParts] = {};
  u32 m_dwPartitionMaxblocks[kParts] = {};
  u32 m_ecc_version = 0;
  u32 m_fmd_version = 0;
  u32 m_Feature = 0;
  u32 m_num_code_partitions = 0;
  u32 m_num_fs_partitions = 0;
  u32 m_map_table_offset = 0;
  HostMem<u32> m_dwBlockMap[4];
  HostMem<u32> m_dwBlockRemapIdx[4];
  HostMem<u8> m_page_buf[4];
  HostMem<u8> m_pattern_data;
  u32 m_FS_Start_L = 0;
  u32 m_FS_Start_P = 0;
  u32 m_fs_phys_blocks = 0;
  u16 m_region_num = 0;
  u32 m_logical_blk_num = 0;
  u32 m_header_blocks = 0;
  HostMem<u32> m_BadBlksInRegion[4];
  u8 m_fs_present = 0;
  u16 m_ex_header0 = 0;
  u16 m_ex_header1 = 0;
  u32 m_ex_addr = 0;
  HostMem<u8> m_remap_record[4];
  HostMem<RemapRegion> m_logical_remap_blk;

 protected:
  // ---- what a variant gives -----------------------------------------------------
  // Work after the ex-header settings (style 1).
  virtual void AfterExHeaderSettings() {}
  // The U-Image and B-Image checks of the code partitions (style 1).
  virtual void CheckImages();
  // Whether the ex-header records are built once per socket after mapping.
  virtual bool BuildsExRecords() const { return true; }
  // Socket dut's 128-byte ex-header record for the boot page (from == 0) or
  // for the copy in image block `from`, into out.
  virtual void ExRecord(int dut, u32 from, u8* out);
  // Code partitions of the list and space pages in style 1, and the U-Image
  // partition kept as in the image (-1: none).
  virtual u32 ListedCodeParts() const { return m_num_code_partitions; }
  virtual int KeptUImage() const { return -1; }
  // Whether code partition i, the last listed, counts as a U-Image beyond the
  // code partitions in style 1.
  virtual bool LastIsUImage(u32 i) const { return (m_dwPartitionAttribute[i] & 0x10u) != 0; }
  // Attribute bits that select block-address pages in style 1.
  virtual u32 AddressBits() const { return 1u; }
  // The 16 bytes at 128 of the space page.
  virtual void SpaceImageRecord(int dut, u8* at) const;

  // ---- for the variants ---------------------------------------------------------
  u32 Style() const { return m_Feature & 3u; }
  bool Fmd5() const { return m_fmd_version == kFmd5; }
  bool Exists(u32 i) const { return i < kParts && m_dwPartitionStartBlock[i] != kNoPart; }
  u64 PartitionEnd(u32 i) const { return u64{m_dwPartitionStartBlock[i]} + m_dwPartitionSize[i]; }
  // The block a page names for socket dut: its map-table index under FMD5
  // (list, space, address pages, ex-header), else its physical block.
  u32 PageBlock(int dut, u64 b) const;
  u32 Phys(int dut, u64 b) const;
  // Reads the ex-header record from image block `from` at m_ex_addr and puts
  // socket dut's blocks in.
  void PatchedExRecord(int dut, u32 from, u8* out) const;
  // Refused: 553 with `text` (or "Parameter out of range: <setting> "), every
  // socket failed at BadBlocksReadNotify, nothing built from the value.
  void Refuse(const char* setting, u32 n = 0, bool plain = false);
  bool Refused() const { return m_refusal[0] != '\0'; }
  // Socket dut's first and last block of partition i at `at` (two u32).
  void PutRange(int dut, u32 i, u8* at) const;
  // Every socket's FMD5 remap records back to 0xFF.
  void ResetRemapRecords();
  HostMem<u8> m_ex_header_data[4];

 private:
  enum class Kind : u8 { kImage, kBoot, kListHeader, kSpace, kList, kExCopy, kAddress, kMapTable, kPattern };
  struct PageKind {
    Kind kind;
    u32 index;  // partition of an address page, region of a table or pattern page
  };

  void ReadSettings();
  void Validate();
  void Allocate();
  bool ValidateFmd5();
  void Select();
  void MakeFSData();
  int FMD4MapBlocks(bool* failed);
  int FMD5MapBlocks(bool* failed);
  int FailLine(int dut, bool* failed, const char* line);
  int MapFmd4Code(int dut, u64* last);
  bool MapFmd5Code(int dut, bool* failed, int* result);
  bool MapFmd5Region(int dut, u32 r, bool first, bool* failed, int* result);
  bool RegionEntry(const RemapRegion& g, u32 e, u32* phys, u32* group) const;
  void BuildExRecords();
  PageKind KindOf(u32 blk, u32 page) const;
  void Build(const PageKind& k, u32 blk, u32 page, int dut, u8* buf);
  void BuildBoot(int dut, u8* buf);
  // The code partitions the list and space pages count (n) and their count
  // from `first`; the U-Image partition kept as in the image (-1: none).
  int Listed(u32 first, u32* n, u32* count) const;
  void BuildList(int dut, u8* buf) const;
  void BuildSpace(int dut, u8* buf) const;
  void BuildAddress(u32 part, u32 page, int dut, u8* buf) const;
  void BuildExCopy(u32 blk, u32 page, int dut, u8* buf);
  void BuildMapTable(u32 r, u32 page, int dut, u8* buf) const;
  void SpareCode(u8* buf, int tag, u32 value) const;
  void SpareBytes(u8* buf, int tag, u32 value) const;
  void Swap16(u8* p, u32 n) const;
  bool ExPage(u32 page) const;
  u32 AddressFirst(u32 part, u32 page) const;

  char m_refusal[80] = {};
  u32 m_fs_setting = kNoPart;
  u32 m_map_entries = 0;
  u32 m_remap_count[4] = {};
  u32 m_alloc_regions = 0;
  u32 m_alloc_bad_max = 0;
  u32 m_remap_alloc = 0;
  HostMem<u32> m_placed;
};
