// The MediaTek file-transfer layout that schemes 0x63 and 0x9D share: up to 16
// partitions from the "MTK Partition n ..." settings, code partitions placed by
// skipping bad blocks, one file-system partition spread over regions of 256
// physical blocks, per-socket block maps, and the pages rewritten per socket
// with that socket's physical block numbers and a fresh spare code. A variant
// adds its own partition settings, code-area placement and pages.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/mediatek/MTKRegionWalk.h"

class MTKFileTransModel : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = 16;
  static constexpr u32 kNoPart = 0xFFFFFFFFu;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~MTKFileTransModel() override;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

  // Builds every socket's map from its bad-block list (sockets marked in skip
  // keep an empty map); 1 when no socket is left.
  int MapBlocks(const bool* skip = nullptr);
  static u32 SwapEndian(u32 v) { return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24; }
  static u16 SwapEndian(u16 v) { return static_cast<u16>(v >> 8 | v << 8); }

  u32 m_dwPartitionStartBlock[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwPartitionCodeFlag[kParts] = {};
  HostMem<u32> m_dwBlockMap[4];
  HostMem<unsigned char> m_page_buf[4];
  u32 m_Codepart_num = 0;
  u32 m_FS_Start = 0;
  u32 m_region_num = 0;
  u32 m_logical_blk_num = 0;
  HostMem<u32> m_BadBlksInRegion[4];
  unsigned char m_fs_present = 0;

 protected:
  // The kinds of page the layout rewrites.
  enum class Kind : u8 { kImage, kRecord, kPartitionTable, kBlockAddress, kPattern, kSuperHeader, kSuperRanges,
                         kSuperTable };
  struct PageKind {
    Kind kind;
    u32 index;  // partition of a block-address page, region of a pattern page
  };

  // ---- what a variant gives -----------------------------------------------------
  // Reads partition i's settings after Start, Size and CodeFlag.
  virtual void ReadPartitionFlags(u32 i, const char* prefix) = 0;
  // Settings read after the partition loop.
  virtual void ReadLayoutSettings() {}
  // The tag value of partition i (1 "ENFB", block-address pages with CodeFlag 1)
  // and the file-system blocks of the file-system partition i.
  virtual u32 TagFlag(u32 i) const = 0;
  virtual u32 FsBlocksOf(u32 i) const = 0;
  virtual const char* FsBlocksSetting() const = 0;
  // The tag text of partition i in the partition table (null: the image's bytes).
  virtual const char* TagText(u32 i) const;
  // Bytes of the count at 160 in the partition-table page.
  virtual u32 CountBytes() const { return 2; }
  // Selection beyond the common one, before SectorSelectUpdate.
  virtual void SelectMore() {}
  // Places the code area of one socket; 1 when no socket is left, and *failed
  // set when this socket was failed.
  virtual int MapCodeArea(int dut, bool* failed);
  virtual PageKind KindOf(u32 blk, u32 page) const;
  // Rewrites the main bytes of a page of kind k for DUT dut; false when the
  // page keeps the image's spare area.
  virtual bool Build(const PageKind& k, u32 blk, u32 page, int dut, unsigned char* buf);
  virtual void SpareCode(const unsigned char* data, unsigned char* spare, bool pattern, int value);

  // ---- for the variants ---------------------------------------------------------
  // Socket dut's physical block of image block b (kNoBlock when it has none).
  u32 Phys(int dut, u64 b) const;
  void Skipped(int dut, u32 from, u32 to);  // image blocks [from, to) by skip(0, a)
  PageKind BlockAddressKind(u32 blk, u32 page) const;
  void BuildBlockAddress(u32 part, u32 page, int dut, unsigned char* buf) const;
  // The partition-table entries of partitions first .. first + 9 at 16 (k - first),
  // the count at 160 (count_bytes wide).
  void BuildPartitionTable(u32 first, u32 count, u32 count_bytes, int dut, unsigned char* buf) const;
  // A layout value refused: 553 with the setting's name; every socket fails later.
  void Refuse(const char* setting, u32 n);
  bool Exists(u32 i) const { return m_dwPartitionStartBlock[i] != kNoPart; }
  u64 PartitionEnd(u32 i) const { return u64{m_dwPartitionStartBlock[i]} + m_dwPartitionSize[i]; }

  char m_refusal[72] = {};

 private:
  int MapFileSystem(int dut);
  void Select();
  u32 BlockAddressEntries() const { return m_page_size / 4; }
  static bool ReadValue(void* ctx, u32 j, u32* v);
  HostMem<u32> m_placed;
  u32 m_regions_allocated = 0;
};
