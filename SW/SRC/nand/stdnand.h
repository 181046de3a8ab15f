// The NAND programming engine.
#pragma once
#include "FlashAlg64.h"

class BadBlockMgr;
class NANDHardwareAPI;

class StdNand : public FlashAlg64 {
 public:
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
          NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1,
          u64 die_bound2, u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit);
  ~StdNand() override;

  u32 AlgoTypeGet() override;
  bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) override;

  static constexpr int kDuts = 4;

 protected:
  void CtorInit();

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
  u32* m_MarkBadCount;       // kDuts counts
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
};
