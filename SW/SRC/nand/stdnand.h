// The NAND programming engine.
#pragma once
#include "FlashAlg64.h"
#include "bbm/BadBlockMgr.h"

class NANDHardwareAPI;
struct NAND_API_PARMS;

class StdNand : public FlashAlg64 {
 public:
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
          NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1,
          u64 die_bound2, u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit);
  ~StdNand() override;

  static constexpr int kDuts = 4;
  // Physical block "none" of a translation.
  static constexpr u32 kNoBlock = 0xFFFFFFFFu;
  // Lead of the event-log line naming image data the scheme leaves out or
  // replaces by design: "<lead>blocks F-L, pages F-L: <reason>".
  static constexpr char kLeftOutByDesignLead[] = "Image data left out by design: ";

  // Host operations.
  void Initialize() override;
  u32 AlgoTypeGet() override;
  void PowerUp() override;
  void PowerDown() override;
  bool IDCheck() override;
  bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) override;
  u32 BlankCheck() override;
  u32 Erase() override;
  u32 Protect() override;
  using FlashAlg64::Program;
  using FlashAlg64::Verify;
  using FlashAlg64::Read;
  u32 Program(ImagePageInfo& info) override;
  u32 Verify(ImagePageInfo& info) override;
  u32 Read(ImagePageInfo& info) override;
  u32 VerifySecProt() override;
  u32 ReadSecProt() override;
  using FlashAlg::EraseBlock;

  // Engine operations, in slot order.
  virtual bool IDCheckNoDieSwitch(const char* text);
  virtual void SetUpPrePowerUp();
  virtual u32 SetUpPostPowerUp();
  virtual u32 ProgStatusCheck();
  virtual u32 GetProgResult(u32 blk, u32* phys, u32 page);
  virtual u32 EraseBlock(u32 blk, u32* phys, u32* die_blk);
  virtual u32 ProgramBlock_Std(ImagePageInfo& info, u32 blk, u32* die_blk);
  virtual u32 ProgramBlock_SM(ImagePageInfo& info, u32 blk, u32* die_blk);
  virtual u32 VerifyBlock_Std(ImagePageInfo& info, u32 blk, u32* die_blk);
  virtual u32 VerifyBlock_SM(ImagePageInfo& info, u32 blk, u32* die_blk);
  virtual u32 PreProgVeriBlocks();
  virtual u32 PreProgVeriBlocksFlagRestore();
  virtual u32 BlankCheckOTP();
  virtual u32 ProgramOTP(ImagePageInfo& info);
  virtual u32 VerifyOTP(ImagePageInfo& info);
  virtual u32 ReadOTP(ImagePageInfo& info);
  virtual u32 BlockNumTranslate(u32 blk, u32* phys, u32* die_blk, u32* die_idx);
  virtual bool MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 addr, u16 data);
  // `lead` followed by the sockets of the DUT bits ("1, " for DUT 3 down to
  // "4, " for DUT 0); false when it did not fit.
  static bool SocketsText(char* out, size_t size, const char* lead, u16 duts);
  // A sequencer result whose failing sockets all timed out (bits 4-7 mark
  // them) gets "Sequencer time-out <what> on socket(s): " in the event log,
  // the reason the host shows for the report that follows.
  void SequencerTimeoutNote(const char* what, u16 result);
  virtual bool CheckDieExist(u32 die, u32* dies_of_dut);
  virtual bool SwitchToDie(u32 die, u32* dies_of_dut);
  virtual int GetBBMarkPages(int blk);
  virtual int GetRealBBMarkPage(int blk, int n);

  // Initialisation.
  void InitAPIParams(NAND_API_PARMS* p);

  // Program paths.
  u32 Program_Std(ImagePageInfo& info);
  u32 Program_SM(ImagePageInfo& info);
  u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, unsigned char* data[4]);
  u32 CheckBlockFreePages(ImagePageInfo& info, u32 blk);
  void GenerateDevAddr(const u32* die_blk, u32 page, u32* out);

  // Verify paths and bit-error accounting.
  u32 Verify_Std(ImagePageInfo& info);
  u32 Verify_SM(ImagePageInfo& info);
  u16 ProcessVerifyBitFail(u32 blk, u32 page, u16 fail_mask, const s32* counts);
  u32 PageVerifyGang(u32 blk, u32 page, const u8* data, u32 words);
  u32 PageVerifySet(u32 blk, u32 page, u8* const* data, u32 words);

  // High-speed streaming path: the stream unit loads the host's mass-storage
  // stream into page memory ahead of the sequencer. The stream position of the
  // last run is m_StreamPos (all ones after power-up).
  u32 PV_QV(ImagePageInfo& info, AlgorithmTypes::DEV_OP_E op);
  u32 QV_Seek(u64 pos, s32* fill, s32* need, s32* unused, u32* read_off);
  u32 CreatePseudoImagePageInfo(ImagePageInfo& info, u32 blk, u32 page);
  void DestroyPseudoImagePageInfo(ImagePageInfo& info);
  // Whether a window goes the streaming path (sequencer present, streaming
  // supported and the window comes from the host's mass-storage stream).
  bool QVPathTaken(const ImagePageInfo& info);

  // Blank check and erase.
  u32 BlankCheck_Std();
  u32 BlankCheck_SM();
  u32 EraseFullDevice();
  u32 EraseUsingBBM();

  // Identification.
  bool IDCheckLoop(int rounds);

  // Bus primitives.
  u32 BlkAddSet(u8 cmd, bool wait, u32 blk, u32* phys, u32 page, int timeout, bool col_skip);
  u32 BusyWait(int count, AlgorithmTypes::DEV_OP_E op, u32 addr, bool report);
  u32 ResetDevice();
  u32 ResetDie();
  bool SetDutsState(u32 mask);
  void DisableAllDutsExcept(int dut, bool* switched);
  u32 PageProgramDut(int dut, u32 blk, u32* phys, u32 page, const u8* data, u32 words);
  void PageProgramGang(const u8* data, u32 words);
  void SetChipECC(u8 mask);
  void GetDutsValue(u16* out);
  static u32 DeviceAddrCompute(u32 blk, u32 page) { return blk << 12 | page; }
  static u16 GetSocketEnumFromWord(u16 n) { return n <= 4 ? n : 0; }

  // Bad-block scan.
  u32 BadBlockMemUpdate(u8* map);
  u16 SpecialBBmarkCompare(const u16* codes);
  bool IsBlockBad(u32 dut, u32 blk);

  // Hand-over and first-program duties.
  u8 QueryExpOnChipECCState(int blk);
  void AddNewBadBlocksToTable(u8* map);
  void WriteNewBadBlocks();
  // Image data the scheme would drop: a non-blank page in a logical block the
  // host selected for programming that lies from `limit` up or that the
  // scheme's Initialize took out of the selection, and that is no pre-program
  // block still selected, refuses the job on every active socket before
  // anything is programmed (error 41). Data in a range the scheme leaves out
  // or replaces by design is noted in the event log instead, wherever it lies
  // (kLeftOutByDesignLead, one line per range). Checked once per power cycle;
  // 0 or `fail`.
  u32 UnprogrammedImageCheck(AlgorithmTypes::DEV_OP_E op, u32 limit, u32 fail);
  // Whether the host had image block `blk` selected for programming before the
  // scheme ran (the selection as it is now when that was not kept).
  bool HostSelected(u32 blk);
  // The image scan of the check: the first non-blank page (into found_*,
  // kNoBlock when none) the scheme drops, outside the
  // scheme's ranges left out by design, and the note for each such range that
  // holds data (once a power cycle). False when it could not read.
  bool ImageScan(u32 limit, u32* found_blk, u32* found_page);
  // The notes alone, at power-up.
  void ImageLeftOutNote();
  bool IsPreProgBlock(u32 blk);
  void FillBadBlock();
  void MarkBadBlock();
  // Only slots whose data lies in the image window are checked when the
  // window is given: pages a scheme builds itself carry its own marks.
  void CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 blk, u32 page,
                            const u16* codes, const ImagePageInfo* window = nullptr);
  // DUTs whose physical block from BlockNumTranslate lies on the device
  // (BlockNumTranslate gives kNoBlock for any other). Erase leaves the others
  // out; program, verify and read pass their page data through DropOutsideDuts.
  u8 InsideDutsGet(const u32* phys) const;
  // Takes the page's data away from DUTs whose block lies outside the device
  // (a common-mode page becomes per-DUT). For program and verify a DUT that
  // still had data there is a range error (40, once per block, with the logical
  // block and the socket) and fails through MisCompare; read just leaves it
  // unread. Returns false when no socket remains.
  bool DropOutsideDuts(u32 blk, u32 page, const u32* phys, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                       AlgorithmTypes::DEV_OP_E op);

  // One-time-programmable sectors: whether one lies in the window's sector
  // range, and its data position and size there (false when the window does
  // not hold it whole).
  bool OTPInWindow(const ImagePageInfo& info, u32 sector) const;
  bool OTPSectorData(const ImagePageInfo& info, u32 sector, u8** data, u32* size);
  // Host sector's byte address and size from the sector groups; 0/0 past them.
  static void SectorLocate(const DEVSECTORGROUPS* groups, u32 sector, u64* addr, u32* size);

  // State read by tests and by the later operations.
  const u32* BitErrPageCount(int dut) const { return m_BitErrPageCount[dut & 3]; }
  s32 ErrorBitsLeftPerChip(int dut) const { return static_cast<s32>(m_pErrorBitsAllowLeftPerChip[dut & 3]); }
  u32 ErrorBitsLeftInBlock(int dut) const { return m_pdwErrorBitsAllowLeftInBlock[dut & 3]; }
  const u8* PrimaryBadBlockInfo() const { return m_PrimaryBadBlockInfo_p; }
  const u8* SecondaryBadBlockInfo() const { return m_SecondaryBadBlockInfo_p; }
  BadBlockMgr* Scheme() const { return m_bb_mgr_p; }
  NANDHardwareAPI* Driver() const { return m_nand_api_p; }
  u32 BlkBadMax() const { return m_BlkBadMax; }
  u32 BadBlkmarkOffset() const { return m_BadBlkmarkOffset; }
  u16 BBMarkCompMask() const { return m_BBMarkCompMask; }
  u32 MarkStyle() const { return m_MarkStyle; }
  u32 ExtraIDCount() const { return m_ExtraIDCount; }
  const u16* ExtraIDs() const { return m_ExtraIDs; }
  u8 VerifyDivisor() const { return m_VerifyDivisor; }
  u32 SwitchedOffDuts() const { return m_SwitchedOffDuts; }
  u32 SchemeId() const { return m_SchemeId; }

 protected:
  void CtorInit();
  // Dies of the device; the one-die default table holds one whatever the
  // parameters say, so no die loop reads past it.
  u32 DieCount() const { return m_DieInfo_p == &m_DefaultDie ? 1 : ParmDieCount(); }
  u32 ParmDieCount() const { return ((m_parms_p->reserved4 >> 8) & 0xF) + 1; }
  // Processor-driven bus cycles on every enabled socket.
  void CmdCycle(u8 cmd);
  void AddrCycle(u8 a);
  void GangWrite(u16 v);
  u16 GangRead();
  // Gang reads while every socket compares equal, at most n; the failing-
  // socket mask of the last, *reads the reads made.
  u16 GangReadWhilePass(u32 n, u32* reads);
  void CompareDataSet(u16 v);
  u16 CompareDataGet();
  void CompareMaskSet(u16 v);
  u16 CompareMaskGet();
  void ChipEnable(bool low);
  static void Spin(u32 rounds);
  // Address cycles of every socket's row from a column (bus words); start
  // skips the leading cycles. Returns false for a style that has none.
  bool AddrCyclesSend(const u32* phys, u32 page, u32 col, u32 start);
  u32 AddrCycleCount() const;
  u32 ColumnCycleCount() const { return m_AleStyle <= 1 ? 1 : 2; }
  // Page read of the scheme styles (whole page from column 0).
  bool SchemePageRead(u32 blk, u32* die_blk, u32 page, bool table);
  void ScanTableStyle();
  void ScanPageCheckStyle();
  u32 ScanDefaultStyle(u8* map, bool option8);
  void HandOver();
  bool JobMemoryReady() const;
  // Calls f(blk, die_blk) for every block of every die that the power-up scan
  // found bad on some socket, with that die selected.
  template <class F>
  void ForEachInitialBadBlock(F f) {
    if (!m_PrimaryBadBlockInfo_p) return;
    for (u32 d = 0; d < DieCount(); ++d) {
      SwitchToDie(d, nullptr);
      const NandDieInfo& die = m_DieInfo_p[d];
      for (u32 blk = die.die_first_blk; blk <= die.die_last_blk && blk < m_DevBlocks; ++blk) {
        if (!m_PrimaryBadBlockInfo_p[blk]) continue;
        u32 die_blk[kDuts];
        BlockNumTranslate(blk, nullptr, die_blk, nullptr);
        f(blk, die_blk);
      }
    }
  }
  const u16* SpecialCodesEnd(const u16* codes, u32 words, const char* what);

  // The processor drives every cycle: forced by the parameters or no sequencer.
  bool StdPathForced() const;
  u16 BusCompareMask() const { return m_DataWidth == 8 ? 0xFF00 : 0; }
  u32 WordBytes() const { return m_DataWidth / 8 ? m_DataWidth / 8u : 1u; }
  bool HasOTPArea() const { return m_otp_info_p && m_otp_info_p->otp_pages && m_otp_info_p->otp_sectors; }
  // One page of a program or verify block: the scheme's data with the sockets
  // narrowed to those that take it.
  struct PageJob {
    u32 words;
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[kDuts];
    bool narrowed;
  };
  enum PagePrep { PAGE_SKIP, PAGE_GO, PAGE_NO_SOCKET };
  PagePrep PagePrepare(ImagePageInfo& info, u32 blk, u32 page, const u32* die_blk, AlgorithmTypes::DEV_OP_E op,
                       PageJob& pj);
  void PageFinish(PageJob& pj);
  // Page read into the devices' data registers (command, address, 0x30, ready);
  // a status-polled read re-issues 0x30 after 0x00 when reserved2 bit 4 asks
  // for it, unless reread is false.
  bool PageReadStart(u32 blk, u32* die_blk, u32 page, bool reread = true);
  // Words of one page from the single-socket data register into dest.
  void SingleSocketRead(u8* dest, u32 words);
  // Per-DUT data cycles of one page (null slots are disabled sockets).
  void PerDutWrite(u8* const* data, u32 words);
  // Sockets whose block of this translation lies outside the device are left
  // out of a block; false when no socket takes the block.
  bool NarrowToInside(const u32* phys, bool* narrowed);
  u32 BlockRangeEnd(const ImagePageInfo& info, u32 limit) const;
  // Data position and size of a one-time-programmable sector in the window;
  // false when the sector does not lie wholly inside it.
  void PageLimitsSet(u32 blk, bool block_allowance);
  // Generic one-time-programmable walk (kind: program, verify, blank, read);
  // a null window walks every record.
  u32 GenericOTPRun(int kind, ImagePageInfo* info);

  BadBlockMgr* m_bb_mgr_p;
  NANDHardwareAPI* m_nand_api_p;
  u32 m_AleStyle;
  u32 m_DevBlocks;
  u32 m_ImgBlocks;
  u32 m_BlkBadMax;
  u64 m_DieBound[5];
  u32 m_SectorBase;
  NAND_OTP_Info* m_otp_info_p;
  u32 m_PagesPerBlk;
  u32 m_MainWords;
  u32 m_SpareWords;
  u32 m_RawPageWords;
  u32 m_RawPageBytes;
  u32 m_read_timeout;
  u32 m_reset_timeout;
  u32 m_WaitStates;
  u32 m_PageBitLimit[2];
  u32 m_ChipBitAllow;
  AlgorithmTypes::PIN_NAME_E m_pinCE;
  AlgorithmTypes::PIN_NAME_E m_pinWE;
  AlgorithmTypes::PIN_NAME_E m_pinOE;
  AlgorithmTypes::PIN_NAME_E m_pinALE;
  AlgorithmTypes::PIN_NAME_E m_pinCLE;
  AlgorithmTypes::PIN_NAME_E m_pinSE;
  const char* m_bb_scheme_sf_name;
  u16 m_CtorMarkMask;
  u16 m_ReadyMask;
  u8 m_DataWidth;
  u32 m_BadBlkmarkOffset;
  u16 m_BBMarkCompMask;
  u8 m_VerifyDivisor;
  bool m_Mark16Bit;
  bool m_PerSocketCE;
  bool m_CheckImageMarks;
  bool m_SchemeReady;
  bool m_VerifyAfterProg;
  bool m_ResetBeforeProg;
  bool m_ResetBeforeRead;
  bool m_ForceOTPBlankCheck;
  u8* m_PrimaryBadBlockInfo_p;
  u8* m_SecondaryBadBlockInfo_p;
  volatile u16* m_DieReadReg[kDuts];
  u32 m_pErrorBitsAllowLeftPerChip[kDuts];
  u32 m_pdwErrorBitsAllowLeftInBlock[kDuts];
  int* m_MarkBadCount;       // kDuts counts
  u32** m_MarkBadBlocks;     // kDuts block arrays
  u8* m_PageBuf_p;
  u32 m_SwitchedOffDuts;
  NandDieInfo* m_DieInfo_p;
  u32 m_SchemeId;
  bool m_Fill00InitialBB;
  u8* m_pPageFreeStatus;
  u16* m_pBlockLastFreeSpaceBgnPage;
  bool m_SkipFreePages;
  bool m_SkipLastFreeSpace;
  u32 m_uSdelayBusyPoll;
  u32 m_MarkStyle;
  u32 m_BBDetection;
  u8* m_PreProgFlags_p;
  u8 m_ChipECCState;
  bool m_HardwareECC;
  bool m_SafetyIDCheckOff;
  u32 m_ExtraIDCount;
  u16 m_ExtraIDs[10];
  bool m_ReadRan;
  // Per power cycle.
  u8 m_FirstProgFlags;
  bool m_bProgDone;
  int m_MarkBadAnswer;
  int m_MarkPageCount;
  u8* m_PrimaryCopy_p;
  // The power-up scan filled the first map (no scheme, no scan).
  bool m_FirstMapMade;
  u32 m_BitErrPageCount[kDuts][4];
  // Entries of the pre-program flags (the scheme's count when they were allocated).
  u32 m_PreProgFlagCount;
  NandDieInfo m_DefaultDie;
  u64 m_StreamPos;
  // Limit in force for the current block (page setting and scheme).
  u32 m_PageErrBitsLimit;
  // Free-page analysis: highest block analysed in this job.
  u32 m_FreeAnalysisBlk;
  u32 m_SingleSkt;
  // A sequencer program whose compare (verify while programming) is not collected yet.
  bool m_SeqProgPending;
  u32 m_SeqProgPage;  // its page (pages left out in between are not programmed)
  // Block and DUTs of the last outside-the-device report.
  u32 m_OutsideBlk;
  u8 m_OutsideDuts;
  // The power cycle's check for image data past the program count: done, and
  // whether it refused the job.
  bool m_ImageTailChecked;
  bool m_ImageTailRefused;
  // The host's program selection of the image blocks before the scheme was
  // built, one bit per block, followed by the blocks of it that the scheme's
  // Initialize took out (null when it could not be kept).
  u8* m_HostSelection_p = nullptr;
  // The power cycle's notes of image data left out by design are written.
  bool m_LeftOutNoted = false;

 private:
  // Steps of Initialize, in the order it runs them.
  void InitBadBlockMaps();
  void InitDriver();
  void InitMarkSettings();
  void InitSequencer();
  // Builds and initialises the scheme only while there is none.
  void InitScheme();
  void KeepHostSelection();
  void KeepSchemeDeselection();
  // Whether the scheme's Initialize took image block `blk` out of the host's selection.
  bool SchemeDeselected(u32 blk) const;
  void InitImageMarkCheck();
  void InitBitErrorLimits();
  void InitJobOptions();
  void InitStatusRegisters();
  void InitVerifySettings();
  void InitPageBuffer();
  void InitFreePageSkip();
  void InitMarkStyle();
  void InitDieTable();
  void InitConfigReport();
  void InitSchemeQueries();
  void InitErrorAddressNote();
  void InitSafetyIDCheck();
  void InitHardwareECC();
  void InitQVEligibility();
  void InitExtraIDs();

  // Blank check: both paths walk the same blocks, dies and sockets; only the
  // check of one page is the path's own (0, or the blank-check failure).
  class DisturbedSelection;
  using BlankPageCheck = u32 (StdNand::*)(u32 blk, u32* die_blk, u32 page);
  u32 BlankCheckBlocks(DisturbedSelection& sel, u32 blocks, u32 sector_base, u32 pages, BlankPageCheck check);
  u32 BlankCheckPage_Std(u32 blk, u32* die_blk, u32 page);
  u32 BlankCheckPage_SM(u32 blk, u32* die_blk, u32 page);

  // Steps of PV_QV. A run's state (block range, stream position and fill
  // levels, bank, pending page status) lives in QVRun.
  struct QVRun;
  // How a page goes out: from the stream, by the processor (per-socket pages and
  // pages from the scheme's own buffer), or not at all (pages the scheme leaves out).
  enum QVPageWay { QV_WAY_STREAM, QV_WAY_PROCESSOR, QV_WAY_NONE };
  // Failure code, name and block range of the run; false for an operation it does not do.
  bool QV_RunBounds(const ImagePageInfo& info, AlgorithmTypes::DEV_OP_E op, QVRun& run);
  void QV_StreamOpen(const ImagePageInfo& info, QVRun& run);
  u32 QV_DevicePrepare(const QVRun& run);
  u32 QV_Block(ImagePageInfo& info, QVRun& run, u32 blk);
  u32 QV_BlockOnDie(ImagePageInfo& info, QVRun& run, u32 blk, u32* die_blk, u32 skip);
  u32 QV_PageStep(ImagePageInfo& info, QVRun& run, u32 blk, u32 page, u32* die_blk, u32 skip);
  QVPageWay QV_PageWay(const ImagePageInfo& info, const QVRun& run, u32 blk, u32 page,
                       BadBlockMgr::DATA_MODE_E mode, u8** data);
  u32 QV_ProcessorPage(const QVRun& run, u32 blk, u32 page, u32* die_blk, BadBlockMgr::DATA_MODE_E mode, u8** data,
                       u32 words, u32 skip);
  // Pages that pass without an operation still move the stream by one raw page each.
  void QV_PassPages(QVRun& run, u32 pages);
  // Reports the failing sockets of a page; false when the run must end. At a
  // new position the run goes on to the window's end, and fails there when no
  // socket is left.
  bool QV_Report(QVRun& run, u32 blk, u32 page, u32 res, const char* text);
  void QV_Drain(const ImagePageInfo& info, QVRun& run);
  u32 QV_Close(const QVRun& run, u32 r);
};
