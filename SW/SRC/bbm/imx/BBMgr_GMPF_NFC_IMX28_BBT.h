// i.MX28 boot: the controller-layout partitions with partitions 1 and 2 (the
// FCB and DBBT blocks) keeping their bad blocks in place, no table partition,
// the image's FCB checked, each socket's DBBT header and list pages in the
// DBBT blocks, an optional chip-identification page, and the DBBT read back
// from programmed devices. The i.MX6 members name their differences in an
// ImxVariant record.
#pragma once
#include "bbm/controller/PartitionTemplate.h"
#include "bbm/imx/BootStructures.h"
#include "bbm/PseudoWindow.h"

struct ImxVariant {
  const char* class_name;  // console lines "<class>::Initialize: loading ..." and "...::CreateDBBTPage() took"
  const char* banner;      // banner format (build date, time and seven values)
  const char* dtor_line;   // "IMX28 dtor %x"
  imx_boot::Form form;
  // "iMX DBBT Starting Page #" is read: the image page of the DBBT header and
  // the built pages' place inside each DBBT block; else page 0 of block F and
  // pages 0 and 4.
  bool start_page;
  bool check_every_fcb;    // the FCB check on page 0 of every FCB block, not block 0 only
  bool attributes;         // "QMP Partition N Attribute" is required
  u32* once;               // module state (null: the object's own)
  u32* programming;
  u32 query_above;         // "TableQuery ..." lines above this debug level
  u32 entry_above;         // "  Tables here: ..." lines above this debug level
};

class BBMgr_GMPF_NFC_IMX28_BBT : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_GMPF_NFC_IMX28_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  // The DBBT header and list pages built per socket in the boot area's blocks after the FCB copies.
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;
  u32 GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32, u32*) override { return kNoBlock; }
  int BBMDisturbBlankCheck() override { return 1; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int i, int& block, int& page) override;
  int BB_TableAnalyzeResult(int i, u16** words) override;
  int BB_TableGetNumPages() override { return imx_boot::kReadPages; }
  bool BB_GetBadBlockInfo(unsigned char* info) override;
  bool HasTablePartition() const override { return false; }
  bool Withheld(u32 blk, int dut) const override;
  static bool BootCopies(const BadBlockMgr& s, u32 blk, u32* first, u32* end);

  void CreateDBBTPage();
  void ComputeCheckSum_IMX28(const u8* page, u8* out4, u32 start, u32 count);

  // ---- data (names of the layout) -------------------------------------------
  HostMem<u8> m_pDBBTHeaderPage[4];
  HostMem<u8> m_pDBBTListPage[4];
  HostMem<u8> m_pImageDBBTPage;
  imx_boot::DbbtReader m_dbbt;  // m_dwDBBTSize
  u32 m_dwFWStartBlock = 8;
  u32 m_dwFCBCopies = 4;
  u32 m_dwDBBTCreate = 0;
  u32 m_dwDBBTCopies = 4;
  u32 m_dwDBBTStartPage = 256;
  u32 m_dwDBBTLastPartition = 0;
  u32 m_dwDBBTLastBlock = 0;
  u32 m_dwChipIDProgramming = 0;
  u32 m_dwChipIDSector = 4096;
  u8 m_bySignature[imx_boot::kSignatureBytes] = {};
  u32 m_dwPartitionAttribute[kParts] = {};
  u32 m_once = 0;
  u32 m_programming = 0;

 protected:
  const TemplateVariant& Var() const override;
  virtual const ImxVariant& Imx() const;
  bool KeepsBadBlocksInPlace(u32 n) const override { return n == 0 || (n == 1 && m_dwDBBTCreate != 0); }
  void MapInPlace(int dut, u32 n) override;
  const char* ShortOfBlocks(int dut, u32 n) const override;
  void ReadPartitionExtra(u32 i) override;
  void PartitionFaultLine(u32 i, PartitionFault f) override;

 private:
  u32& Once() { return Imx().once ? *Imx().once : m_once; }
  u32& Programming() { return Imx().programming ? *Imx().programming : m_programming; }
  void ReadImxSettings();
  // The image's DBBT header page; what makes it unusable for the DBBT pages
  // (its error raised), or null.
  const char* ReadImageHeader();
  void AnnounceChipId();
  void CheckFcb(u32 blk, u32 page, const u8* p);
  // Page numbers of the built pages inside a DBBT block (kNoBlock: none).
  u32 HeaderPageInBlock() const;
  bool ChipIdPage(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info);
  bool m_encoderSetUp = false;
  const char* m_dtorLine = nullptr;  // the most derived member's, taken once placed
  bool m_pagesBuilt[4] = {false, false, false, false};
  HostMem<u8> m_chipWindow;  // a chip-identification window shorter than a page, padded with 0xFF
  pseudo_window::LastServed m_served;
};
