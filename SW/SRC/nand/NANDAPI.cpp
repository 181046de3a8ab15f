// FPGA NAND sequencer driver: register map, FPGA kinds, set-up and self-tests.
#include "nand/NANDAPI.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {

const char kFile[] = "..\\NANDAPI";

// Offsets from the FPGA base.
constexpr u32 kOffBram0 = 0x10000;
constexpr u32 kOffAddrRegs = 0x12000;
constexpr u32 kOffBram1 = 0x14000;
constexpr u32 kOffBitErrBlock = 0x16000;
constexpr u32 kOffQvBram0 = 0x18000;
constexpr u32 kOffQvBram1 = 0x1A400;
constexpr u32 kOffSmCtrl = 0x80;
constexpr u32 kOffSmConfig = 0x84;
constexpr u32 kOffSmCount = 0x88;
constexpr u32 kOffSmCompQ = 0x8C;
constexpr u32 kOffSwitch1 = 0x90;
constexpr u32 kOffPinRouting = 0xA0;
constexpr u32 kOffBitErrStatus = 0xA4;
constexpr u32 kOffExtPin = 0xA8;
constexpr u32 kOffBusyWait = 0xAC;
constexpr u32 kOffStreamBank = 0xB0;
constexpr u32 kOffMsAddr = 0x250;

constexpr u32 kBramWords = 2048;
constexpr u32 kQvBramWords = NANDHardwareAPI::QV_PAGE_RAM_SIZE / 4;
constexpr u32 kAddrRegWords = 16;
constexpr u32 kBramTestBytes = 16 * 1024;

inline u32 HostReg(FlashProgAPI* host, u32 id) {
  return hw::Addr(static_cast<volatile u8*>(host->HWRegAddrGet(id)));
}

inline void Err32(u16 line, const char* text) { LM_Phapi::ExcErrorMsg(32, line, kFile, text); }

// Pin register bit of a pin in the 0xa0..0xbf range, else 0.
u32 GetAdxRegValue(u32 pin) { return (pin >= 0xA0 && pin <= 0xBF) ? 1u << (pin - 0xA0) : 0; }

}  // namespace

NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
  static_assert(sizeof(NANDHardwareAPI) <= kObjBlockSize, "driver must fit its aligned block");
  void* p = LM_Phapi::AlignedBufGet(kObjBlockSize);
  if (!p) return nullptr;
  return new (p) NANDHardwareAPI();
}

void NANDHardwareAPI::DeleteObj() {
  this->~NANDHardwareAPI();
  LM_Phapi::AlignedBufFree(this);
}

NANDHardwareAPI::NANDHardwareAPI()
    : m_SingleSkt_p(0), m_GangSkt_p(0), m_CmpData_p(0), m_Control_p(0), m_DutData_p(), m_DutRead_p(),
      m_Select_p(0), m_CmpMode_p(0), m_Strobe_p(0), m_PinMode_p(0), m_PinMode2_p(0), m_PinConfig_p(0),
      m_FPGA_BRAM_p(0), m_AddrRegs_p(0), m_FPGA_BRAM3_p(0), m_SM_CTRL_REG(0), m_SM_CONFIG_REG(0),
      m_SM_COUNT_REG(0), m_SM_COMP_Q_REG(0), m_SM_SWITCH_REG(), m_PinRouting_p(0), m_BitErrStatus_p(0),
      m_ExtPinEnable_p(0), m_SM_BUSYWAIT_REG(0), m_StreamBankAddr_p(0), m_MsAddr_p(0), m_BitErrBlock(0),
      m_DataMask(0), m_FpgaPinRouting(0), m_HostStrobeRouting(0), m_ALE_mask(0), m_CLE_mask(0),
      m_Bank1Offset(0), m_StreamBank1Addr(0), m_host(nullptr), m_pinCE(0), m_pinWE(0), m_pinOE(0),
      m_pinALE(0), m_pinCLE(0), m_FpgaVersion(12), m_FpgaRevision(0), m_QVRevision(0), m_BusWidth(8),
      m_bFpgaCE(false), m_bSpeedUp(false), ErrBitsAllowedPerSector(0), m_SectorStructure(0) {}

NANDHardwareAPI::~NANDHardwareAPI() { RestoreHWDefaults(); }

void NANDHardwareAPI::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
  if (m_host) m_host->ErrorRaise(code, line, file, text);
  else LM_Phapi::ExceptionThrow(code, line, file, text);
}

void NANDHardwareAPI::Raise553(u16 line, const char* text) {
  if (m_host) m_host->ErrorRaise(553, line, kFile, text);
  else LM_Phapi::ExcErrorMsg(553, line, kFile, text);
}

u32 NANDHardwareAPI::Initialize(FlashProgAPI* host, bool fpga_ce) {
  m_bFpgaCE = fpga_ce;
  m_host = host;
  if (!host) return 1;

  m_SingleSkt_p = host->SingleSktAddrGet();
  m_GangSkt_p = host->GangSktAddrGet();
  m_CmpData_p = host->CompareDataAddrGet();
  m_Control_p = HostReg(host, REG_CONTROL);
  for (u32 i = 0; i < 4; ++i) m_DutData_p[i] = HostReg(host, REG_DUT_DATA0 + i);
  for (u32 i = 0; i < 4; ++i) m_DutRead_p[i] = HostReg(host, REG_DUT_READ0 + i);
  m_Select_p = HostReg(host, REG_SELECT);
  m_CmpMode_p = HostReg(host, REG_COMPARE_MODE);
  m_Strobe_p = HostReg(host, REG_STROBE);
  m_PinMode_p = HostReg(host, REG_PIN_MODE);
  m_PinMode2_p = HostReg(host, REG_PIN_MODE2);
  m_PinConfig_p = HostReg(host, REG_PIN_CONFIG);

  const u32 base = m_Control_p & 0xFFFF0000u;
  m_FPGA_BRAM_p = base + kOffBram0;
  m_AddrRegs_p = base + kOffAddrRegs;
  m_FPGA_BRAM3_p = base + kOffBram1;
  m_SM_CTRL_REG = base + kOffSmCtrl;
  m_SM_CONFIG_REG = base + kOffSmConfig;
  m_SM_COUNT_REG = base + kOffSmCount;
  m_SM_COMP_Q_REG = base + kOffSmCompQ;
  for (u32 i = 0; i < 3; ++i) m_SM_SWITCH_REG[i] = base + kOffSwitch1 + 4 * i;
  m_PinRouting_p = base + kOffPinRouting;
  m_BitErrStatus_p = base + kOffBitErrStatus;
  m_ExtPinEnable_p = base + kOffExtPin;
  m_SM_BUSYWAIT_REG = base + kOffBusyWait;
  m_StreamBankAddr_p = base + kOffStreamBank;
  m_MsAddr_p = base + kOffMsAddr;
  m_BitErrBlock = 0;

  const u32 ver = hw::Read32(HostReg(host, REG_FPGA_VERSION));
  m_FpgaVersion = static_cast<u16>(ver);
  m_FpgaRevision = static_cast<u8>(ver >> 24);
  m_QVRevision = 0;
  m_bSpeedUp = false;

  char msg[160];
  std::snprintf(msg, sizeof msg, "FPGA version (0x%X; revision %d) ", m_FpgaVersion, m_FpgaRevision);
  ose::dbgprintf("%s", msg);
  host->EvtLogWrite(msg);

  if ((m_FpgaVersion & 0xF000) == 0) {
    if (m_FpgaVersion < 8) {
      std::snprintf(msg, sizeof msg,
                    "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X ",
                    m_FpgaVersion);
      host->EvtLogWrite(msg);
      Raise553(__LINE__, "wrong FPGA version");
    } else {
      std::snprintf(msg, sizeof msg, "Using standard FPGA (0x%X) ", m_FpgaVersion);
      host->EvtLogWrite(msg);
    }
  } else if (m_FpgaVersion == 0xF019) {
    std::snprintf(msg, sizeof msg, "Using Nandx16 TSOP FPGA (0x%X) ", m_FpgaVersion);
    host->EvtLogWrite(msg);
  } else if (m_FpgaVersion == 0xF110 || m_FpgaVersion == 0xF111 || m_FpgaVersion == 0xF116) {
    std::snprintf(msg, sizeof msg, "Using Nand accelerated FPGA (0x%X; revision %d) ", m_FpgaVersion,
                  m_FpgaRevision);
    host->EvtLogWrite(msg);
    m_bSpeedUp = true;
    if (m_FpgaVersion != 0xF116 && m_FpgaRevision < 3) {
      std::snprintf(msg, sizeof msg, "obsolete FPGA revision 0x%X", m_FpgaRevision);
      ose::dbgprintf("%s", msg);
      m_bSpeedUp = false;
      Err32(__LINE__, msg);
    }
    if (m_FpgaVersion == 0xF116) m_BitErrBlock = base + kOffBitErrBlock;
  } else if (m_FpgaVersion == 0xF112 || m_FpgaVersion == 0xF117) {
    m_QVRevision = m_FpgaRevision;
    m_FpgaRevision = 0;
    std::snprintf(msg, sizeof msg, "Using Nand-QV FPGA (0x%X; revision %d) ", m_FpgaVersion, m_QVRevision);
    host->EvtLogWrite(msg);
    m_bSpeedUp = true;
    if (m_FpgaVersion == 0xF112 && m_QVRevision < 2) {
      std::snprintf(msg, sizeof msg, "obsolete FPGA revision 0x%X", m_QVRevision);
      ose::dbgprintf("%s", msg);
      Err32(__LINE__, msg);
    }
    if (m_FpgaVersion == 0xF117) m_BitErrBlock = base + kOffBitErrBlock;
    m_FPGA_BRAM_p = base + kOffQvBram0;
    m_FPGA_BRAM3_p = base + kOffQvBram1;
    if (m_FPGA_BRAM3_p - m_FPGA_BRAM_p != QV_PAGE_RAM_SIZE / 2)
      Err32(__LINE__, "assert failed: (DWORD)m_FPGA_BRAM3_p - (DWORD)m_FPGA_BRAM_p == QV_PAGE_RAM_SIZE/2");
  }

  if (!LM_Phapi::IsInitialized()) theLM_Phapi.Initialize();
  theLM_Phapi.SetFPGAAccessWS(-1);

  if (m_bSpeedUp) FPGARegisterTest();

  u32 v = 0;
  ErrBitsAllowedPerSector = host->SFValueGet("Error bits allowed per sector", &v) ? static_cast<u8>(v) : 0;
  if (ErrBitsAllowedPerSector && !m_BitErrBlock) {
    ErrBitsAllowedPerSector = 0;
    Raise553(__LINE__, "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!! ");
  }
  if (ErrBitsAllowedPerSector) ose::dbgprintf("ErrBitsAllowedPerSector = #%d  ", ErrBitsAllowedPerSector);
  else ose::dbgprintf("Error Bits Checking for Sector Disabled ");

  v = 0;
  m_SectorStructure = host->SFValueGet("sector structure for error bits", &v) ? static_cast<u8>(v) : 0;
  if (ErrBitsAllowedPerSector) {
    switch (m_SectorStructure) {
      case 0:
        ose::dbgprintf("Sector Structre for Error Bits: 528B (continuous from main area to spare area) ");
        break;
      case 1:
        ose::dbgprintf("Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area) ");
        break;
      case 2:
        ose::dbgprintf("Sector Structre for Error Bits: AutoSize (continuous from main area to spare area) ");
        break;
      case 3:
        ose::dbgprintf("Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area) ");
        break;
      default:
        Raise553(__LINE__, "!Not supported option of 'sector structure for error bits' ! ");
        break;
    }
  }
  return 0;
}

void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* parms) {
  u32 cfg = parms->addr_cycles & 7;
  if (parms->two_cmd_read) cfg |= 0x10;
  m_BusWidth = static_cast<u8>(parms->bus_width);
  if (parms->bus_width == 8) {
    cfg |= 0x300;
    m_DataMask = 0xFF;
    m_Bank1Offset = m_FpgaRevision < 4 ? 0x1000 : 0x4000;
    m_StreamBank1Addr = 0x2400;
  } else if (parms->bus_width == 16) {
    cfg |= 0x400;
    m_DataMask = 0xFFFF;
    m_Bank1Offset = m_FpgaRevision < 4 ? 0x800 : 0x1000;
    m_StreamBank1Addr = 0x1200;
  } else {
    Err32(__LINE__, "unsupported data width");
  }
  cfg |= (parms->wait_states << 12) & 0x7000;
  hw::Write32(m_SM_CONFIG_REG, cfg);
  hw::Write32(m_FPGA_BRAM_p, 0);  // bus turnaround before the read-back
  if (hw::Read32(m_SM_CONFIG_REG) != cfg) Err32(__LINE__, "SM_COUNT_REG verify fail");

  const u32 count = parms->page_words & 0xFFFF;
  hw::Write32(m_SM_COUNT_REG, count);
  hw::Write32(m_FPGA_BRAM_p, 0);
  if (hw::Read32(m_SM_COUNT_REG) != count) Err32(__LINE__, "m_SM_START_ADDR_REG verify fail");

  const u32 rc = hw::Read32(m_SM_CONFIG_REG), rn = hw::Read32(m_SM_COUNT_REG);
  ose::dbgprintf("NandAPI params: PageSize=%d NumAddrBytes=%d TwoByteReadCmd=%d WaitStates=%d ",
                 static_cast<int>(rn & 0xFFFF), static_cast<int>(rc & 7), static_cast<int>((rc >> 4) & 1),
                 static_cast<int>((rc >> 12) & 7));

  const bool busy_wait = ((m_FpgaVersion == 0xF110 || m_FpgaVersion == 0xF111) && m_FpgaRevision >= 6) ||
                         m_FpgaVersion == 0xF116;
  if (busy_wait) {
    const u32 clks = parms->busy_poll_us * 48;
    hw::Write32(m_SM_BUSYWAIT_REG, clks);
    ose::dbgprintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz) ", static_cast<int>(clks));
  } else if (parms->busy_poll_us) {
    ose::dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!! ",
                   static_cast<int>(parms->busy_poll_us));
  }
}

void NANDHardwareAPI::SetFPGADefaults() {
  hw::Write32(m_SM_CONFIG_REG, 0);
  hw::Write32(m_SM_COUNT_REG, 0);
  for (u32 r : m_SM_SWITCH_REG) hw::Write32(r, 0);
  hw::Write32(m_PinRouting_p, 0);
  SM_Clear();
  if (m_bSpeedUp && m_FpgaRevision >= 5) ExtPinEnable(false);
  bool fail = hw::Read32(m_SM_CONFIG_REG) != 0 || hw::Read32(m_SM_COUNT_REG) != 0;
  for (u32 r : m_SM_SWITCH_REG) fail = fail || hw::Read32(r) != 0;
  fail = fail || hw::Read32(m_PinRouting_p) != 0;
  if (fail) Err32(__LINE__, "SetFPGADefaults: Register reset fail");
}

void NANDHardwareAPI::RestoreHWDefaults() {
  if (!m_host) return;  // never initialised: no register is known
  theLM_Phapi.SetNandLegacyMode(false);
  theLM_Phapi.SetFPGAAccessWS(-1);
  m_host->AccessTimingSet(0);
  hw::Write16(m_CmpMode_p, static_cast<u16>(hw::Read16(m_CmpMode_p) & ~0x100u));
  if (m_bSpeedUp) {
    SM_ResetSwitchMask();
    SM_Clear();
  }
}

void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle) {
  m_pinCE = static_cast<u8>(ce);
  m_pinWE = static_cast<u8>(we);
  m_pinOE = static_cast<u8>(oe);
  m_pinALE = static_cast<u8>(ale);
  m_pinCLE = static_cast<u8>(cle);
  m_FpgaPinRouting = 0;
  m_HostStrobeRouting = 0;
  hw::Write32(m_PinRouting_p, 0);
  m_host->PinInitStart(16);

  if (m_bFpgaCE) {
    theLM_Phapi.SetNandLegacyMode(true);
    u32 pm = hw::Read32(m_PinMode_p);
    pm |= 0x0F;
    pm |= 0x30;
    pm &= ~0xC0u;
    hw::Write32(m_PinMode_p, pm);
    hw::Write16(m_PinMode2_p, static_cast<u16>(hw::Read16(m_PinMode2_p) & ~0x3u));
    m_CLE_mask = 0x10;
    m_ALE_mask = 0x20;
    hw::Write16(m_CmpMode_p, static_cast<u16>(hw::Read16(m_CmpMode_p) | 0x100));
    m_FpgaPinRouting = 0xF0;
    if (we != 0xA6 || oe != 0xA7 || ale != 0xA5 || cle != 0xA4) Err32(__LINE__, nullptr);
  } else {
    if (oe == 5 || oe == 9) {
      m_HostStrobeRouting |= 0x1;
    } else if (oe == 0xBB) {
      hw::Write16(m_Strobe_p, static_cast<u16>((hw::Read16(m_Strobe_p) & ~0xFFFu) | 0x800));
      m_FpgaPinRouting |= 0x8000000;
      hw::Write32(m_PinRouting_p, hw::Read32(m_PinRouting_p) | 0x400000);
    } else {
      ExceptionThrow(33, __LINE__, kFile, "unsupported setting for OE pin");
    }
    if (we == 6 || we == 10) {
      m_HostStrobeRouting |= 0x2;
    } else if (we == 0xBA) {
      hw::Write16(m_Strobe_p, static_cast<u16>((hw::Read16(m_Strobe_p) & ~0x3FFu) | 0x100));
      m_FpgaPinRouting |= 0x4000000;
    } else {
      ExceptionThrow(33, __LINE__, kFile, "unsupported setting for WE pin");
    }
    if (m_bSpeedUp) {
      if (ale == 0xB2) {
        m_ALE_mask = 0x40000;
      } else if (ale == 0xBC) {
        m_ALE_mask = 0x10000000;
        hw::Write32(m_PinRouting_p, hw::Read32(m_PinRouting_p) | 0x2000000);
      } else if (ale == 0xBE) {
        m_ALE_mask = 0x40000000;
        hw::Write32(m_PinRouting_p, hw::Read32(m_PinRouting_p) | 0x20000000);
      } else {
        m_ALE_mask = 0;
        ExceptionThrow(33, __LINE__, kFile, "unsupported setting for ALE pin");
      }
      if (cle == 0xB1) {
        m_CLE_mask = 0x20000;
      } else if (cle == 0xBD) {
        m_CLE_mask = 0x20000000;
        hw::Write32(m_PinRouting_p, hw::Read32(m_PinRouting_p) | 0xC000000);
      } else {
        m_CLE_mask = 0;
        ExceptionThrow(33, __LINE__, kFile, "unsupported setting for CLE pin");
      }
      m_FpgaPinRouting |= m_ALE_mask | m_CLE_mask;
    } else {
      m_ALE_mask = GetAdxRegValue(ale);
      if (!m_ALE_mask) ExceptionThrow(33, __LINE__, kFile, "unsupported setting for ALE pin");
      m_CLE_mask = GetAdxRegValue(cle);
      if (!m_CLE_mask) ExceptionThrow(33, __LINE__, kFile, "unsupported setting for CLE pin");
    }
    m_host->PinModeSet(ale, 1, 0);
    m_host->PinModeSet(cle, 1, 0);
    m_host->PinModeSet(ce, 1, 1);
    m_host->PinModeSet(we, 4, 1);
    m_host->PinModeSet(oe, 4, 1);
  }
  hw::Write32(m_Control_p, hw::Read32(m_Control_p) & ~(m_CLE_mask | m_ALE_mask));
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
  if (m_bFpgaCE && pin == PIN_CE) {
    const u32 ctl = hw::Read32(m_Control_p);
    if (level == PIN_LOW) hw::Write32(m_Control_p, ctl & ~(theLM_Phapi.ActiveDUTMaskGet() & 0xFu));
    else if (level == PIN_HIGH) hw::Write32(m_Control_p, ctl | 0xF);
    else Raise553(__LINE__, nullptr);
    return;
  }
  m_host->PinLevelSet(pin, level, 0, 0);
}

void NANDHardwareAPI::SetDataPins(u16 value, bool write) {
  if (!m_bFpgaCE) return;
  hw::Write32(m_Control_p, hw::Read32(m_Control_p) | 0x40);
  hw::Write32(m_PinMode_p, hw::Read32(m_PinMode_p) | 0x40);
  if (write) hw::Write16(m_GangSkt_p, value);
  else (void)hw::Read16(m_GangSkt_p);
  hw::Write32(m_PinMode_p, hw::Read32(m_PinMode_p) & ~0x40u);
}

void NANDHardwareAPI::ExtPinEnable(bool on) {
  if (!IsDUTSpecificCESupported()) Err32(__LINE__, "assert failed: IsDUTSpecificCESupported()==true");
  const u16 v = hw::Read16(m_PinConfig_p);
  hw::Write16(m_PinConfig_p, static_cast<u16>(on ? (v | 0x4000) : (v & ~0x4000u)));
}

void NANDHardwareAPI::FPGARegisterTest() {
  // The pattern advances from one call to the next.
  static u16 pattern[11] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA,
                            0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};
  ose::dbgprintf("FPGARegisterTest ");
  const u32 regs[7] = {m_CmpData_p, m_DutData_p[0], m_DutData_p[1], m_DutData_p[2],
                       m_DutData_p[3], m_Select_p, m_PinMode2_p};
  u16 saved[7];
  for (int r = 0; r < 7; ++r) saved[r] = hw::Read16(regs[r]);
  int code = 0;
  for (int pass = 0; pass < 1000; ++pass) {
    for (int j = 0; j < 4; ++j) {
      for (int r = 0; r < 7; ++r) hw::Write16(regs[r], pattern[j + r]);
      for (int r = 0; r < 7; ++r) {
        const u16 got = hw::Read16(regs[r]);
        const u16 want = pattern[j + r];
        const bool diff = r == 6 ? (got & 0xFF) != (want & 0xFF) : got != want;
        if (diff) code = r + 1;
      }
    }
    for (u16& w : pattern) ++w;
  }
  for (int r = 0; r < 7; ++r) hw::Write16(regs[r], saved[r]);
  if (code) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "FPGARegisterTest failed - code %d ", code);
    Err32(__LINE__, msg);
  }
  FPGATest_BRAM();
}

void NANDHardwareAPI::FPGATest_BRAM() {
  ose::dbgprintf("FPGATest_BRAM ");
  static const u32 kFill[8] = {0x12345678, 0x00000000, 0xFFFFFFFF, 0x55555555,
                               0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};
  const bool qv = IsQuorvane();
  const bool bank1 = !qv && m_FpgaRevision >= 4;
  // The Quorvane page memory is larger than 16 KB; its random pass needs all of it.
  const u32 buf_words = qv ? kQvBramWords : kBramTestBytes / 4;
  u32* buf = static_cast<u32*>(m_host->MemAlloc(buf_words * 4));
  if (buf)
    for (u32 k = 0; k < buf_words; ++k) buf[k] = kFill[k % 8];

  int code = 0;
  for (u32 s = 0; s < 1000 && !code; ++s) {
    if (qv) {
      for (u32 k = 0; k < kQvBramWords; ++k) hw::Write32(m_FPGA_BRAM_p + 4 * k, k * s);
      for (u32 k = 0; k < kQvBramWords; ++k)
        if (hw::Read32(m_FPGA_BRAM_p + 4 * k) != k * s) code = 2;
      continue;
    }
    for (u32 k = 0; k < kBramWords; ++k) hw::Write32(m_FPGA_BRAM_p + 4 * k, k * s);
    if (bank1)
      for (u32 k = 0; k < kBramWords; ++k) hw::Write32(m_FPGA_BRAM3_p + 4 * k, k * (s + 1));
    for (u32 k = 0; k < kBramWords; ++k)
      if (hw::Read32(m_FPGA_BRAM_p + 4 * k) != k * s) code = 1;
    if (bank1)
      for (u32 k = 0; k < kBramWords; ++k)
        if (hw::Read32(m_FPGA_BRAM3_p + 4 * k) != k * (s + 1)) code = 2;
  }

  // Random pass; without a buffer from the host only the sequence pass runs.
  for (int pass = 0; buf && pass < 100 && !code; ++pass) {
    auto put = [](u32 addr, const u32* w, u32 n) {
      for (u32 k = 0; k < n; ++k) hw::Write32(addr + 4 * k, w[k]);
    };
    auto same = [](u32 addr, const u32* w, u32 n) {
      for (u32 k = 0; k < n; ++k)
        if (hw::Read32(addr + 4 * k) != w[k]) return false;
      return true;
    };
    if (qv) {
      put(m_FPGA_BRAM_p, buf, kQvBramWords);
      if (!same(m_FPGA_BRAM_p, buf, kQvBramWords)) code = 3;
    } else {
      put(m_FPGA_BRAM_p, buf, kBramWords);
      put(m_AddrRegs_p, buf, kAddrRegWords);
      if (bank1) put(m_FPGA_BRAM3_p, buf + kBramWords, kBramWords);
      if (!same(m_FPGA_BRAM_p, buf, kBramWords)) code = 50;
      if (!same(m_AddrRegs_p, buf, kAddrRegWords)) code = 51;
      if (bank1 && !same(m_FPGA_BRAM3_p, buf + kBramWords, kBramWords)) code = 52;
    }
    for (u32 k = 0; k < buf_words; ++k) buf[k] += static_cast<u32>(std::rand());
  }

  const u32 words0 = qv ? kQvBramWords : kBramWords;
  for (u32 k = 0; k < words0; ++k) hw::Write32(m_FPGA_BRAM_p + 4 * k, 0);
  for (u32 k = 0; k < kAddrRegWords; ++k) hw::Write32(m_AddrRegs_p + 4 * k, 0);
  if (bank1)
    for (u32 k = 0; k < kBramWords; ++k) hw::Write32(m_FPGA_BRAM3_p + 4 * k, 0);
  if (buf) m_host->MemFree(buf);
  if (code) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Reset to solve: BRAM failed - code %d", code);
    Err32(__LINE__, msg);
  }
}
