// Engine construction and destruction.
#include "stdnand.h"

#include "LM_Phapi.h"
#include "ModHeap.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand";
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1,
                 u64 die_bound2, u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit)
    : FlashAlg64(parms, pins, groups, parms64, algo_type),
      m_bb_mgr_p(nullptr),
      m_nand_api_p(nullptr),
      m_AleStyle(params->ale_style),
      m_DevBlocks(params->dev_blocks),
      m_ImgBlocks(params->img_blocks),
      m_BlkBadMax(params->blk_bad_max),
      m_DieBound{die_bound1, die_bound2, die_bound3, die_bound4, die_bound5},
      m_SectorBase(params->sector_base),
      m_otp_info_p(otp),
      m_PagesPerBlk(params->pages_per_blk),
      m_MainWords(params->page_size),
      m_SpareWords(params->spare_sz),
      m_RawPageWords(0),
      m_RawPageBytes(0),
      m_read_timeout(params->read_timeout),
      m_reset_timeout(params->reset_timeout),
      m_WaitStates(params->wait_states),
      m_PageBitLimit{0, 0},
      m_ChipBitAllow(0),
      m_pinCE(params->pin_ce),
      m_pinWE(params->pin_we),
      m_pinOE(params->pin_oe),
      m_pinALE(params->pin_ale),
      m_pinCLE(params->pin_cle),
      m_pinSE(params->pin_se),
      m_bb_scheme_sf_name(params->bb_scheme_sf_name),
      m_CtorMarkMask(0),
      m_ReadyMask(0x40),
      m_DataWidth(parms->data_width),
      m_BadBlkmarkOffset(0),
      m_BBMarkCompMask(0),
      m_VerifyDivisor(1),
      m_Mark16Bit(mark16bit),
      m_PerSocketCE(false),
      m_CheckImageMarks(false),
      m_SchemeReady(false),
      m_VerifyAfterProg(false),
      m_ResetBeforeProg(false),
      m_ResetBeforeRead(false),
      m_ForceOTPBlankCheck(false),
      m_PrimaryBadBlockInfo_p(nullptr),
      m_SecondaryBadBlockInfo_p(nullptr),
      m_DieReadReg{},
      m_pErrorBitsAllowLeftPerChip{},
      m_pdwErrorBitsAllowLeftInBlock{},
      m_MarkBadCount(nullptr),
      m_MarkBadBlocks(nullptr),
      m_PageBuf_p(nullptr),
      m_SwitchedOffDuts(0),
      m_DieInfo_p(dies),
      m_SchemeId(0),
      m_Fill00InitialBB(false),
      m_pPageFreeStatus(nullptr),
      m_pBlockLastFreeSpaceBgnPage(nullptr),
      m_SkipFreePages(false),
      m_SkipLastFreeSpace(false),
      m_uSdelayBusyPoll(0),
      m_MarkStyle(0),
      m_BBDetection(0),
      m_PreProgFlags_p(nullptr),
      m_ChipECCState(0xF0),
      m_HardwareECC(false),
      m_SafetyIDCheckOff(false),
      m_ExtraIDCount(0),
      m_ExtraIDs{},
      m_ReadRan(false),
      m_FirstProgFlags(0),
      m_bProgDone(false),
      m_MarkBadAnswer(BadBlockMgr::MARKBAD_NONE),
      m_MarkPageCount(0),
      m_PrimaryCopy_p(nullptr),
      m_FirstMapMade(false),
      m_BitErrPageCount{},
      m_PreProgFlagCount(0),
      m_DefaultDie{},
      m_StreamPos(~0ull),
      m_PageErrBitsLimit(0),
      m_FreeAnalysisBlk(0),
      m_SingleSkt(0),
      m_SeqProgPending(false),
      m_SeqProgPage(0),
      m_OutsideBlk(kNoBlock),
      m_OutsideDuts(0),
      m_ImageTailChecked(false),
      m_ImageTailRefused(false) {
  CtorInit();

  // Mark position and compare mask before the user's settings.
  const u32 r1 = parms->reserved1;
  if (r1 & 0x8000u) {
    m_CtorMarkMask = m_DataWidth == 8 ? 0xFF00 : 0;
    m_BadBlkmarkOffset = r1 & 0x7FFFu;
  } else if (m_DataWidth == 8) {
    m_CtorMarkMask = 0xFF00;
    m_BadBlkmarkOffset = 5;
  } else if (m_Mark16Bit) {
    m_CtorMarkMask = 0;
    m_BadBlkmarkOffset = 2;
  } else {
    m_CtorMarkMask = 0;
    m_BadBlkmarkOffset = 0;
  }
  m_BBMarkCompMask = m_CtorMarkMask;

  m_ResetBeforeProg = (parms->reserved3 & 0x1u) != 0;
  m_ResetBeforeRead = (parms->reserved3 & 0x4u) != 0;

  for (u32 a : kPerSocketCEAdapters)
    if (a == parms->adapter_id) m_PerSocketCE = true;

  m_ChipBitAllow = 0x0FFFFFFFu;
  m_MarkBadCount = modheap::NewArray<int>(kDuts);
  m_MarkBadBlocks = modheap::NewArray<u32*>(kDuts);
  m_RawPageWords = m_MainWords + m_SpareWords;
  m_RawPageBytes = m_RawPageWords * m_DataWidth / 8;

  if (parms->adapter_id == kAdapterJ317 && m_pinSE != PIN_SE_J317)
    LM_Phapi::ExceptionThrow(552, __LINE__, kFile, "m_pinSE must be A9 on adapter J317");
}

void StdNand::CtorInit() {
  ose::dbgprintf("StdNand CtorInit\n");
  m_algo_type |= ALGO_TYPE_IN_ALIGNED_AREA;
  m_SchemeId = 0;
  m_Fill00InitialBB = false;
  m_pPageFreeStatus = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  m_MarkStyle = 0;
  m_BBDetection = 0;
  m_PreProgFlags_p = nullptr;
  m_ChipECCState = 0xF0;
  m_SafetyIDCheckOff = false;
  m_ReadRan = false;
}

StdNand::~StdNand() {
  ose::dbgprintf("StdNand dtor\n");
  // Driver first, then the scheme; the aligned area only counts its blocks down.
  if (m_nand_api_p) m_nand_api_p->DeleteObj();
  m_nand_api_p = nullptr;
  if (m_bb_mgr_p) m_bb_mgr_p->DeleteObj();
  m_bb_mgr_p = nullptr;
  FlashProgAPI* api = m_flash_api_p;
  if (api) {
    api->MemFree(m_PrimaryBadBlockInfo_p);
    api->MemFree(m_SecondaryBadBlockInfo_p);
    api->MemFree(m_PageBuf_p);
    api->MemFree(m_pPageFreeStatus);
    api->MemFree(m_pBlockLastFreeSpaceBgnPage);
    api->MemFree(m_PreProgFlags_p);
    api->MemFree(m_PrimaryCopy_p);
    api->MemFree(m_HostSelection_p);
  }
  // The block arrays behind the pointers are the scheme's (handed back at power-down).
  modheap::DeleteArray(m_MarkBadBlocks, kDuts);
  modheap::DeleteArray(m_MarkBadCount, kDuts);
}

u32 StdNand::AlgoTypeGet() { return m_algo_type & 0xFFFF; }

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  if (query == ALG_SUPPORT_IMAGE_PAGING) return true;
  if (query != ALG_SUPPORT_QUORVANE) return false;
  if (!m_nand_api_p) {
    LM_Phapi::ExcErrorMsg(552, __LINE__, kFile, nullptr);
    return false;
  }
  if (bDisable_QV) return false;
  return m_nand_api_p->IsQVSupported();
}
