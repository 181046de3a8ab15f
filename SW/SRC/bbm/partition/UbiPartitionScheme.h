// Partitions from the image's own partition table (UbiImageHeader) with UBI
// partitions pre-formatted: after the image data, each UBI partition has one
// extra logical block per spare block, mapped onto the partition's remaining
// good blocks, whose first page receives an erase-counter header page. The
// four UBI schemes derive from it and name their variant; where they build or
// copy the header pages, and how they hand out pages, is theirs.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/partition/PartitionRefusal.h"
#include "bbm/partition/UbiImageHeader.h"

class UbiPartitionScheme : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kMaxPartitions = ubi::UbiImageHeader::kMaxPartitions;

  enum TranslateTrace : u8 { TRACE_NONE, TRACE_LAST_TEN, TRACE_BLOCKS_1_TO_29 };

  // A member's record names its class and file and what it changes of these
  // defaults, which are J6XX UBIFS's.
  struct Variant {
    const char* class_name;  // debug lines "<class>::Initialize" and the like
    const char* file;        // file text of the error reports
    // Flag trace "Part[%d] : 0x%X " instead of "0x%X ".
    bool indexed_flags = false;
    // "blankdatacheck == %d, currentblocknum == %d" at Initialize.
    bool blank_state_trace = true;
    // An image short of spare blocks lends logical block 0.
    bool short_image_block0 = false;
    // Raised when a spare range starts at or beyond the image, or ends beyond it.
    const char* dwst_assert = "assert failed: dwSt < m_img_blocks";
    const char* dwend_assert = "assert failed: dwEnd < m_img_blocks";
    // Trace of each spare range: partition, start, end.
    const char* blank_info_fmt = "m_Blank_info[%d] start = %d, end = %d\n";
    // Last debug line of Initialize.
    const char* loaded_line = "UBI Loading complite\n";
    // Block 0 holds a boot page; blocks 0 and 1 left out first.
    bool boot_block0 = false;
    // A partition that trips "endPart<m_dev_blocks" is not mapped.
    bool endpart_skips = false;
    // "<class>::BadBlocksReadNotify" line.
    bool notify_trace = true;
    TranslateTrace translate_trace = TRACE_LAST_TEN;
  };

  using BBMgr_Qualcomm::BBMgr_Qualcomm;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  int BadBlocksReadNotify() override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  // The image page, or what the scheme's PageData makes of it. A page other
  // than the image's (a built page, or none) is handed out per socket, so that
  // the streaming path does it by processor instead of sending the image's.
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) final;

  void MapBlocks();
  // Physical block of logical block blk on a DUT; none without a map or past it.
  u32 MapEntry(int dut, u32 blk) const;

  // ---- data ----------------------------------------------------------------
  HostMem<u32> m_dwBlockMap[4];                        // m_img_blocks entries each
  HostMem<unsigned char> m_pUBIHdrPage[kMaxPartitions];  // per UBI partition: its header page
  HostMem<unsigned char> m_pBlankPage;                 // one raw page of 0xFF
  ubi::UbiImageHeader m_header;
  struct BlankInfo {
    u32 start;
    u32 end;
  } m_Blank_info[kMaxPartitions] = {};  // spare logical blocks [start, end) of a UBI partition
  u32 m_tot_img_blks = 1;
  u32 m_tot_real_img_blks = 1;
  u32 blankdatacheck = 0;   // page 0 of currentblocknum was given a header page
  u32 currentblocknum = 0;
  u32 m_HdrBlocks = ubi::UbiImageHeader::kHeaderBlocks;
  bool m_ImageShort = false;
  // The last page handed out per socket, repeated when the streaming path asks
  // again over its pseudo window.
  struct LastPerDut {
    u32 blk = 0xFFFFFFFFu;
    u32 page = 0;
    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
  } m_last_per_dut;

 protected:
  virtual const Variant& Var() const = 0;
  // Fills the header page of UBI partition p (one raw page, already allocated)
  // when Initialize reaches it; false leaves the partition without one.
  virtual bool LoadHeaderPage(u32 p, unsigned char* page) = 0;
  // Whether an existing header page is loaded again at a later Initialize.
  virtual bool ReloadsHeaderPages() const { return true; }
  // Steps of MapBlocks around the partitions, per DUT.
  virtual void BeforeMapping(int) {}
  virtual void AfterMapping(int) {}

  // The scheme's page decision; the base page lookup already ran (data[0] the
  // image page, COMMON mode, never null). This one: an erased page 0 of a UBI
  // data block gets the header page and the rest of that block stays erased;
  // a spare block is formatted only where the image left it erased.
  virtual void PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]);

  // Gives page to every DUT that has a physical block for blk, null to the others.
  // spare_text picks the debug line of a spare block for each DUT left out.
  void GiveToMapped(u32 blk, u32 page_no, unsigned char* page, bool spare_text, DATA_MODE_E& mode,
                    unsigned char* data[4]) const;
  static void GiveNothing(DATA_MODE_E& mode, unsigned char* data[4]);
  // The spare range holding blk: its UBI partition, or kMaxPartitions.
  u32 SpareRangeOf(u32 blk) const;
  bool IsBlankPage(const unsigned char* page) const;
  void Raise(u32 code, int line, const char* text) const;
  // Image sequence number of UBI partition p: bytes 24..27 of page 0 of its
  // first data block (raw pages of this device).
  bool ReadImageSequence(u32 p, unsigned char seq[4]);
  // One raw page of the image from byte offset `at` into page.
  bool ReadHeaderPage(u64 at, unsigned char* page);
  // One raw page of 0xFF in host memory, reported when there is none.
  bool AllocPage(HostMem<unsigned char>& page, int line);
  // The first page Initialize could not have (a buffer, an image read): the
  // partitions' header pages or the blank reference would be missing, so
  // every socket fails with its text at power-up.
  partition_refusal::Refusal m_refusal;

 private:
  void AnnounceSpareRanges();
  void AnswerPseudoWindow(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info);
  void MapData(int dut, u32 p);
  void MapSpare(int dut, u32 p, u32 first);
};
