// Engine initialisation: settings, FPGA driver, scheme construction.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

#ifndef NAND_BUILD_STAMP
#define NAND_BUILD_STAMP __DATE__ " " __TIME__
#endif

namespace {
const char kFile[] = "..\\stdnand_init";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }

// Rewrites the *_GOOD / *_BAD codes of the default 16-bit mark table for a mask.
void RemapDefaultCodes(u16 mask) {
  u16 bad, good;
  if (mask == 0) bad = SPECIAL_BBMARK_WORD_BAD, good = SPECIAL_BBMARK_WORD_GOOD;
  else if (mask == 0xFF00) bad = SPECIAL_BBMARK_LOW_BAD, good = SPECIAL_BBMARK_LOW_GOOD;
  else if (mask == 0x00FF) bad = SPECIAL_BBMARK_HIGH_BAD, good = SPECIAL_BBMARK_HIGH_GOOD;
  else return;
  for (u16& c : default_BBmark_16bitsmallpage) {
    if (c == SPECIAL_BBMARK_WORD_BAD || c == SPECIAL_BBMARK_LOW_BAD || c == SPECIAL_BBMARK_HIGH_BAD) c = bad;
    else if (c == SPECIAL_BBMARK_WORD_GOOD || c == SPECIAL_BBMARK_LOW_GOOD || c == SPECIAL_BBMARK_HIGH_GOOD)
      c = good;
  }
}
}  // namespace

void StdNand::Initialize() {
  ose::dbgprintf("*******StdNand was built at %s*******************\n", NAND_BUILD_STAMP);
  if (!m_flash_api_p) return;  // no host registered: nothing can be read or allocated
  InitBadBlockMaps();
  FlashAlg::Initialize();
  InitDriver();
  InitMarkSettings();
  InitSequencer();
  InitScheme();
  InitImageMarkCheck();
  InitBitErrorLimits();
  InitJobOptions();
  InitStatusRegisters();
  InitVerifySettings();
  InitPageBuffer();
  InitFreePageSkip();
  InitMarkStyle();
  InitDieTable();
  InitConfigReport();
  InitSchemeQueries();
  InitErrorAddressNote();
  InitSafetyIDCheck();
  InitHardwareECC();
  InitQVEligibility();
  InitExtraIDs();
}

void StdNand::InitBadBlockMaps() {
  FlashProgAPI* api = m_flash_api_p;
  if (!m_PrimaryBadBlockInfo_p) {
    m_PrimaryBadBlockInfo_p = static_cast<u8*>(api->MemAlloc(m_DevBlocks));
    if (m_PrimaryBadBlockInfo_p) std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
    else Err(553, __LINE__, "No enough memory m_PrimaryBadBlockInfo_p");
  }
  if (!m_SecondaryBadBlockInfo_p) {
    m_SecondaryBadBlockInfo_p = static_cast<u8*>(api->MemAlloc(m_DevBlocks));
    if (m_SecondaryBadBlockInfo_p) std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
    else Err(553, __LINE__, "No enough memory m_SecondaryBadBlockInfo_p");
  }
}

void StdNand::InitDriver() {
  if (!m_nand_api_p) m_nand_api_p = NANDHardwareAPI::CreateObj();
  if (!m_nand_api_p || m_nand_api_p->Initialize(m_flash_api_p, m_PerSocketCE) != 0)
    Err(552, __LINE__, "NandAPI initialize failed");
}

void StdNand::InitMarkSettings() {
  FlashProgAPI* api = m_flash_api_p;
  u32 v = 0;
  if (api->SFValueGet("BB: max allowed", &v) && v < m_DevBlocks) m_BlkBadMax = v;

  const bool small16 = m_DataWidth == 16 && m_MainWords < 1024;
  if (api->SFValueGet("BB: mark position", &v) && v < m_SpareWords) {
    m_BadBlkmarkOffset = v;
    if (small16) {
      // The table covers 32 spare words; a position past it cannot be marked.
      if (v < 32) {
        for (u32 i = 0; i < 32; ++i) default_BBmark_16bitsmallpage[i] = SPECIAL_BBMARK_SKIP;
        default_BBmark_16bitsmallpage[32] = SPECIAL_BBMARK_END;
        default_BBmark_16bitsmallpage[v] = SPECIAL_BBMARK_WORD_BAD;
      } else {
        Err(553, __LINE__, "Parameter out of range: BB: mark position ");
      }
    }
  }

  m_BBMarkCompMask = m_CtorMarkMask;
  if (api->SFValueGet("BB: mark mask", &v) && v != 0xFFFF && m_DataWidth > 8 && !m_Mark16Bit) {
    m_BBMarkCompMask = static_cast<u16>(v);
    if (small16) RemapDefaultCodes(m_BBMarkCompMask);
  }
  ose::dbgprintf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n",
                 static_cast<int>(m_BlkBadMax), static_cast<int>(m_BadBlkmarkOffset), m_BBMarkCompMask);
}

void StdNand::InitSequencer() {
  const u32 n = (m_parms_p->reserved3 >> 8) & 0xF;
  m_uSdelayBusyPoll = n ? 50u * (1u << n) - 50u : 0;
  ose::dbgprintf("m_uSdelayBusyPoll = #%d(uS)\n", static_cast<int>(m_uSdelayBusyPoll));

  if (m_nand_api_p && m_nand_api_p->SpeedUpInstalled()) {
    NAND_API_PARMS p;
    InitAPIParams(&p);
    m_nand_api_p->SetFPGADefaults();
    m_nand_api_p->SM_InitNandParameters(&p);
  }
  if (m_nand_api_p) m_nand_api_p->InitPins(m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE);
}

void StdNand::InitScheme() {
  BadBlockMgr::GetAllBBSchemes();

  if (!m_bb_mgr_p) {
    KeepHostSelection();
    BadBlockMgr::BB_SCHEME_PARAMS sp;
    sp.dev_blocks = m_DevBlocks;
    sp.img_blocks = m_ImgBlocks;
    sp.pages_per_blk = m_PagesPerBlk;
    sp.blk_bad_max = m_BlkBadMax;
    sp.page_size = m_MainWords;
    sp.spare_sz = m_SpareWords;
    sp.flashapi_p = m_flash_api_p;
    sp.dev_word_bits = m_parms_p->data_width;
    sp.die_avail_start = static_cast<u32>(m_DieBound[0]);
    sp.die_data_start = static_cast<u32>(m_DieBound[1]);
    sp.die_avail_end = static_cast<u32>(m_DieBound[3]);
    sp.die_data_end = static_cast<u32>(m_DieBound[4]);
    sp.whole_avail_size = static_cast<u32>(m_DieBound[2]);
    m_bb_mgr_p = BadBlockMgr::Construct(&sp, const_cast<char*>(m_bb_scheme_sf_name));
    if (m_bb_mgr_p) {
      const u32 off = m_bb_mgr_p->GetBadBlockMarkOffset() & 0xFF;
      // The mark is read from and checked in the spare area; a word past it is none.
      if (off >= m_SpareWords) Err(553, __LINE__, "Parameter out of range: GetBadBlockMarkOffset ");
      else if (off) m_BadBlkmarkOffset = off;
      m_bb_mgr_p->Initialize();
      m_bb_mgr_p->NewImageDataNotify();
      KeepSchemeDeselection();
      m_SchemeReady = true;
    }
  }
  if (!m_SchemeReady) Err(553, __LINE__, "Initialization failed");
}

// What the host selected, before the scheme adds or takes out blocks: image
// data the scheme takes out is refused unless it leaves it out by design.
void StdNand::KeepHostSelection() {
  FlashProgAPI* api = m_flash_api_p;
  const u32 bytes = (m_ImgBlocks + 7) / 8;
  if (!m_HostSelection_p) m_HostSelection_p = static_cast<u8*>(api->MemAlloc(2 * bytes + 1));
  if (!m_HostSelection_p) return;
  std::memset(m_HostSelection_p, 0, 2 * bytes);
  for (u32 b = 0; b < m_ImgBlocks; ++b)
    if (api->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase))
      m_HostSelection_p[b / 8] = static_cast<u8>(m_HostSelection_p[b / 8] | (1u << (b % 8)));
}

// What the scheme's layout, set up by its Initialize, took out of the host's
// selection: blocks that leave it later are the host's own choice or the power
// cycle's (pre-program blocks done, a socket's bad blocks).
void StdNand::KeepSchemeDeselection() {
  if (!m_HostSelection_p) return;
  u8* out = m_HostSelection_p + (m_ImgBlocks + 7) / 8;
  for (u32 b = 0; b < m_ImgBlocks; ++b)
    if (HostSelected(b) && !m_flash_api_p->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase))
      out[b / 8] = static_cast<u8>(out[b / 8] | (1u << (b % 8)));
}

bool StdNand::SchemeDeselected(u32 blk) const {
  if (!m_HostSelection_p || blk >= m_ImgBlocks) return false;
  return ((m_HostSelection_p[(m_ImgBlocks + 7) / 8 + blk / 8] >> (blk % 8)) & 1) != 0;
}

void StdNand::InitImageMarkCheck() {
  FlashProgAPI* api = m_flash_api_p;
  api->InfoStrGet(19);
  u32 v = 0;
  m_CheckImageMarks = !(api->SFValueGet("Check BB Marker In DataFile", &v) && v == 0);
}

void StdNand::InitBitErrorLimits() {
  FlashProgAPI* api = m_flash_api_p;
  char text[160];
  u32 v = 0;
  api->SFValueGet("Error bits allowed in one page", &v);
  m_PageBitLimit[0] = m_PageBitLimit[1] = v;
  std::snprintf(text, sizeof text, "Error bits allowed in one page=#%d", static_cast<int>(v));
  api->EvtLogWrite(text);
  u32 chip = 0;
  if (api->SFValueGet("Error bits allowed per chip", &chip) && chip) {
    m_ChipBitAllow = chip;
    std::snprintf(text, sizeof text, "Error bits allowed per chip=#%d", static_cast<int>(chip));
    api->EvtLogWrite(text);
  }
  if (m_nand_api_p) {
    const u16 kind = m_nand_api_p->FpgaVersion();
    const bool per_sector = m_nand_api_p->ErrBitsAllowedPerSectorGet() != 0;
    // The two limits are independent: a value past both draws both reports.
    if (v > 14 && kind != 0xF116 && kind != 0xF117)
      Err(553, __LINE__, "Error bits allowed per page exceeds maximum of 14");
    if (v > 254) {
      if (per_sector) api->EvtLogWrite("We don't check SF <Error bits allowed in one page>");
      else Err(553, __LINE__, "Error bits allowed per page exceeds maximum of 254");
    }
  }
}

void StdNand::InitJobOptions() {
  FlashProgAPI* api = m_flash_api_p;
  u32 v = 0;
  if (api->SFValueGet("Force OTP Blank Check", &v) && v) {
    m_ForceOTPBlankCheck = true;
    ose::dbgprintf("Force OTP Blank Check Enabled \n");
  }

  m_SchemeId = 1;
  api->SFValueGet("Bad block handling type", &m_SchemeId);
  if (m_SchemeId == 0)
    ose::dbgprintf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");

  if (api->SFValueGet("Fill00 to Initial BB", &v) && v) {
    if (api->JobTypeGet() != ProgAPIConst::JOB_PROGRAM)
      Err(553, __LINE__, "\"Fill00 to Initial BB\" can only be used in Program Job");
    m_Fill00InitialBB = true;
    ose::dbgprintf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
  }
}

void StdNand::InitStatusRegisters() {
  for (int i = 0; i < kDuts; ++i)
    m_DieReadReg[i] = static_cast<volatile u16*>(m_flash_api_p->HWRegAddrGet(ProgAPIConst::REG_DIE_READ_0 + i));
  const u32 r2 = m_parms_p->reserved2;
  m_ReadyMask = (r2 & 0x800000u) ? static_cast<u16>(1u << ((r2 >> 20) & 7)) : 0x40;
  ose::dbgprintf("Ready Bit status is 0x%X\n", m_ReadyMask);
}

void StdNand::InitVerifySettings() {
  FlashProgAPI* api = m_flash_api_p;
  static const char kVerifyAfter[] = "Verify After Programming";
  static const char kVerifyLevel[] = "Verify Level";
  char text[160];
  u32 v = 0;
  if (api->SFValueGet(kVerifyAfter, &v)) {
    std::snprintf(text, sizeof text, "%s=%d", kVerifyAfter, static_cast<int>(v));
    api->EvtLogWrite(text);
    if (v <= 1) {
      m_VerifyAfterProg = v == 1;
    } else {
      std::snprintf(text, sizeof text, "Unexpected setting for %s", kVerifyAfter);
      Err(553, __LINE__, text);
    }
  }
  if (api->SFValueGet(kVerifyLevel, &v)) {
    std::snprintf(text, sizeof text, "%s=%d", kVerifyLevel, static_cast<int>(v));
    api->EvtLogWrite(text);
    switch (v) {
      case 100: m_VerifyDivisor = 1; break;
      case 50: m_VerifyDivisor = 2; break;
      case 25: m_VerifyDivisor = 4; break;
      case 10: m_VerifyDivisor = 10; break;
      default:
        // The divisor in force stays (1 unless an earlier Initialize set one).
        std::snprintf(text, sizeof text, "Unexpected setting for %s", kVerifyLevel);
        Err(553, __LINE__, text);
        break;
    }
  }
}

void StdNand::InitPageBuffer() {
  m_flash_api_p->MemFree(m_PageBuf_p);
  m_PageBuf_p = static_cast<u8*>(m_flash_api_p->MemAlloc(m_RawPageBytes));
  if (m_PageBuf_p) std::memset(m_PageBuf_p, 0xFF, m_RawPageBytes);
}

void StdNand::InitFreePageSkip() {
  FlashProgAPI* api = m_flash_api_p;
  u32 v = 0;
  m_SkipFreePages = api->SFValueGet("Skip Free Pages", &v) && v;
  m_SkipLastFreeSpace = api->SFValueGet("Skip Last Free Space", &v) && v;
  if (!m_SkipFreePages && !m_SkipLastFreeSpace) return;
  if (m_SkipFreePages)
    ose::dbgprintf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
  if (m_SkipLastFreeSpace)
    ose::dbgprintf(
        "Within a block, The last Free spaces which all pages are filled with all 0xFF will skip programming\n");
  if (!m_pPageFreeStatus) {
    const u32 bytes = m_ImgBlocks * m_PagesPerBlk / 8;
    m_pPageFreeStatus = static_cast<u8*>(api->MemAlloc(bytes));
    if (m_pPageFreeStatus) std::memset(m_pPageFreeStatus, 0, bytes);
    else Err(553, __LINE__, "No enough space for m_pPageFreeStatus");
  }
  if (!m_pBlockLastFreeSpaceBgnPage) {
    m_pBlockLastFreeSpaceBgnPage = static_cast<u16*>(api->MemAlloc(2 * m_ImgBlocks));
    if (m_pBlockLastFreeSpaceBgnPage) std::memset(m_pBlockLastFreeSpaceBgnPage, 0xFF, 2 * m_ImgBlocks);
    else Err(553, __LINE__, "No enough space for m_pBlockLastFreeSpaceBgnPage");
  }
}

void StdNand::InitMarkStyle() {
  FlashProgAPI* api = m_flash_api_p;
  m_MarkStyle = 0;
  m_BBDetection = 0;
  api->SFValueGet("bad block detection", &m_BBDetection);
  if (!m_BBDetection || !m_bb_mgr_p) return;
  m_MarkStyle = static_cast<u32>(m_bb_mgr_p->BB_QueryStyle());
  api->EvtLogWrite("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
  api->EvtLogWrite("Please NOT insert programmed chips and blank chips together!\n");
  switch (m_MarkStyle) {
    case BadBlockMgr::BBMARK_TABLE: api->EvtLogWrite("BBM Use BBMARK_TABLE BB mark style\n"); break;
    case BadBlockMgr::BBMARK_PAGECHECK: api->EvtLogWrite("BBM Use BBMARK_PAGECHECK BB mark style\n"); break;
    case BadBlockMgr::BBMARK_DEFAULT:
      api->EvtLogWrite("BBM Use BBMARK_DEFAULT BB mark style\n");
      if (m_parms_p->reserved4 & 0x80u)
        api->EvtLogWrite("value 0x00 of BB mark means bad block, otherwise good block\n");
      break;
    default:
      Err(553, __LINE__, "Error: Unknown BB MARK STYLE");
      break;
  }
}

void StdNand::InitDieTable() {
  if (m_DieInfo_p && m_DieInfo_p != &m_DefaultDie) return;
  const u32 dies = ParmDieCount();
  if (dies > 1) Err(553, __LINE__, "Error: No die info while die numbers > 1");
  m_DefaultDie = {m_parms_p->device_id, static_cast<u32>(m_pinCE), 0, m_DevBlocks - 1};
  m_DieInfo_p = &m_DefaultDie;
}

void StdNand::InitConfigReport() {
  const u32 r4 = m_parms_p->reserved4;
  ose::dbgprintf("bad block detection is #%d\n", static_cast<int>(m_BBDetection));
  ose::dbgprintf("StdNand::Initialize DieNumber = #%d\n", static_cast<int>(ParmDieCount()));
  if (r4 & 0x1000u) ose::dbgprintf("SUBTRACT_STARTBLK for die block translate = true\n");
  if (r4 & 0x4u) ose::dbgprintf("Force KRVII to use std mode\n");
  if (m_RawPageBytes % 4) ose::dbgprintf("Warnning, pagesize = #%dB not 4bytes aligned!\n", static_cast<int>(m_RawPageBytes));
}

void StdNand::InitSchemeQueries() {
  if (!m_bb_mgr_p) return;
  FlashProgAPI* api = m_flash_api_p;
  if (m_bb_mgr_p->BBMDisturbBlankCheck())
    ose::dbgprintf(
        "BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die supportted!\n");
  const u32 pre = m_bb_mgr_p->GetNumBlocksPreProg();
  if (static_cast<int>(pre) > 0) {
    api->MemFree(m_PreProgFlags_p);
    m_PreProgFlags_p = static_cast<u8*>(api->MemAlloc(pre + 5));
    m_PreProgFlagCount = m_PreProgFlags_p ? pre : 0;
    if (m_PreProgFlags_p) std::memset(m_PreProgFlags_p, 0, pre + 5);
    ose::dbgprintf("#%d blocks needs to be pre-programmed!\n", static_cast<int>(pre));
  }
}

void StdNand::InitErrorAddressNote() {
  m_flash_api_p->EvtLogWrite("While an addressed error report, The address is formatted as:\n");
  m_flash_api_p->EvtLogWrite("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");
}

void StdNand::InitSafetyIDCheck() {
  u32 v = 0;
  if (m_flash_api_p->SFValueGet("forcely close safety ID check", &v) && v) {
    m_SafetyIDCheckOff = true;
    m_flash_api_p->EvtLogWrite(
        "safety ID check(what is designed to make sure the chip is properly working while detect BB) had been "
        "forcely closed, NOT recommend!\n");
  }
}

void StdNand::InitHardwareECC() {
  u32 v = 0;
  m_HardwareECC = m_flash_api_p->SFValueGet("Hardware ECC", &v) && v == 1;
}

void StdNand::InitQVEligibility() {
  FlashProgAPI* api = m_flash_api_p;
  if (m_SkipFreePages || m_SkipLastFreeSpace) {
    bDisable_QV = 1;
    api->EvtLogWrite("Disable QV as Skip Free Pages enabled.\n");
  }
  if (m_bb_mgr_p) {
    const u32 nprog = m_bb_mgr_p->NumBlocksProgGet();
    for (u32 b = 0; b < nprog; ++b) {
      if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase)) continue;
      if (QueryExpOnChipECCState(static_cast<int>(b))) {
        bDisable_QV = 1;
        api->EvtLogWrite("Disable QV as On-Chip ECC enabled.\n");
        break;
      }
    }
  }
  if (ParmDieCount() > 1) {
    bDisable_QV = 1;
    api->EvtLogWrite("Disable QV as Multi-Dies not supported yet\n");
  }
  u32 v = 0;
  if (api->SFValueGet("Disable Quorvane", &v) && v) {
    bDisable_QV = 1;
    api->EvtLogWrite("Disable QV as special feature disabled it\n");
  }

  if (IsSupported(ALG_SUPPORT_QUORVANE, nullptr)) {
    api->EvtLogWrite("WARNNING: Quorvane can't fully support checking BB mark within data file\n");
    api->EvtLogWrite("Quorvane can be disabled via speical feature [Disable Quorvane]\n");
  }
}

void StdNand::InitExtraIDs() {
  FlashProgAPI* api = m_flash_api_p;
  char text[160];
  u32 v = 0;
  m_ExtraIDCount = 0;
  if (api->SFValueGet("extra ID: check extra IDs", &v) && v >= 1 && v <= 10) m_ExtraIDCount = v;
  int len = std::snprintf(text, sizeof text, "check #%d extra IDs: ", static_cast<int>(m_ExtraIDCount));
  for (u32 i = 1; i <= m_ExtraIDCount; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "extra ID: %dth ID value", static_cast<int>(i));
    m_ExtraIDs[i - 1] = 0xFFFF;
    if (api->SFValueGet(name, &v)) m_ExtraIDs[i - 1] = static_cast<u16>(v);
    if (len >= 0 && static_cast<size_t>(len) < sizeof text)
      len += std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "_0x%X", m_ExtraIDs[i - 1]);
  }
  if (m_ExtraIDCount) api->EvtLogWrite(text);
}

void StdNand::InitAPIParams(NAND_API_PARMS* p) {
  std::memset(p, 0, sizeof *p);
  p->page_words = m_RawPageWords;
  switch (m_AleStyle) {
    case 0: p->addr_cycles = 3; break;
    case 1: case 2: case 4: p->addr_cycles = 4; break;
    case 3: case 5: case 6: case 7: p->addr_cycles = 5; break;
    default: Err(552, __LINE__, "m_AleStyle invalid"); break;
  }
  p->bus_width = m_DataWidth;
  p->wait_states = m_WaitStates;
  p->two_cmd_read = (m_parms_p->reserved2 & 0x11u) ? 1 : 0;
  p->busy_poll_us = m_uSdelayBusyPoll;
}
