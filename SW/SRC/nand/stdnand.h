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

  // Host operations.
  void Initialize() override;
  u32 AlgoTypeGet() override;
  void PowerUp() override;
  void PowerDown() override;
  bool IDCheck() override;
  bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) override;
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
  virtual bool CheckDieExist(u32 die, u32* dies_of_dut);
  virtual bool SwitchToDie(u32 die, u32* dies_of_dut);
  virtual int GetBBMarkPages(int blk);
  virtual int GetRealBBMarkPage(int blk, int n);

  // Initialisation.
  void InitAPIParams(NAND_API_PARMS* p);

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

  // State read by tests and by the later operations.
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
  void CompareDataSet(u16 v);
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
  u32 m_BitErrPageCount[kDuts][4];
  // Entries of the pre-program flags (the scheme's count when they were allocated).
  u32 m_PreProgFlagCount;
  NandDieInfo m_DefaultDie;
  u64 m_StreamPos;
  // Block and DUTs of the last outside-the-device report.
  u32 m_OutsideBlk;
  u8 m_OutsideDuts;
};
