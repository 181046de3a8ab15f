// Host-service wrapper. This file's static initialiser must run before every
// other one of the module (it is first in link order): schemes register and the
// factory places objects through it.
#include "LM_Phapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "HwAccess.h"
#include "ModHeap.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {

const char kFile[] = "..\\LM_Phapi";

// Block boundaries are kept at pointer alignment: the objects placed here hold
// pointers, which this host needs aligned.
constexpr uintptr_t kAlign = sizeof(void*) > 4 ? sizeof(void*) : 4;

alignas(16) u8 PsHeapBuff[LM_Phapi::kAlignedAreaSize];
u8* pPsElements[LM_Phapi::kAlignedMaxBlocks + 1];
u32 pPSCurPtrNum = 0;

LM_Phapi::InitCallback InitializeCallBacks[LM_Phapi::kMaxInitCallbacks];
u32 nNumInitCB = 0;

struct MallocRecord {
  void* ptr;
  u32 line;
  char file[101];
};
constexpr u16 kMaxMallocInfo = 64;
MallocRecord* MallocInfo = nullptr;
u16 MallocInfoCount = 0;

// Empties the allocation list at start-up and frees it at unload.
struct MallocInfoOwner {
  MallocInfoOwner() { MallocInfo = nullptr; MallocInfoCount = 0; }
  ~MallocInfoOwner() { modheap::Free(MallocInfo); MallocInfo = nullptr; MallocInfoCount = 0; }
};
MallocInfoOwner g_malloc_info_owner;

uintptr_t RoundUp(uintptr_t v) { return (v + kAlign - 1) & ~(kAlign - 1); }

// Memory-controller registers of the processor (offsets from the internal
// memory base held in special register 638).
constexpr u32 kSprImmr = 638;
constexpr u32 kBR0 = 0x100, kOR0 = 0x104, kBR3 = 0x118, kOR3 = 0x11C;
constexpr u32 kFpgaChipSelectBase = 0xFA4;

u32 ImmrBase() { return hw::ReadSPR(kSprImmr) & 0xFFFF0000u; }

}  // namespace

bool LM_Phapi::m_initialized = false;
FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;
TWAlgorithm* LM_Phapi::m_TWAlg_p = nullptr;

LM_Phapi theLM_Phapi;

LM_Phapi::LM_Phapi()
    : m_board_ws(8), m_board_type(0), m_skt_ctrl(nullptr), m_skt_mode(nullptr), m_osc_ctrl(nullptr),
      m_osc_freq(nullptr), m_nand_mode(nullptr), m_fpga_ver(nullptr), m_scope_pin(nullptr),
      m_single_skt_addr(0), m_gang_skt_addr(0), m_cmp_data_addr(0), m_cmp_mask_addr(0),
      m_debug_to_evtlog(false), m_fail(), m_last_clock_us(0), m_clock_wraps(0) {}

void LM_Phapi::LMRegisterAPI(FlashProgAPI* api) {
  if (!api) return;
  m_flashapi_p = api;
  if (!m_initialized) theLM_Phapi.Initialize();
}

void LM_Phapi::EnsureInit() {
  if (!m_initialized && m_flashapi_p) Initialize();
}

void LM_Phapi::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  if (!api) return;
  using namespace ProgAPIConst;
  m_skt_ctrl = static_cast<volatile u16*>(api->HWRegAddrGet(REG_SOCKET_CONTROL));
  m_skt_mode = static_cast<volatile u16*>(api->HWRegAddrGet(REG_SOCKET_MODE));
  m_nand_mode = static_cast<volatile u16*>(api->HWRegAddrGet(REG_NAND_MODE));
  m_fpga_ver = static_cast<volatile u32*>(api->HWRegAddrGet(REG_FPGA_VERSION));
  m_scope_pin = hw::Ptr<volatile u16>((hw::Addr(m_skt_ctrl) & 0xFFFF0000u) | 0x000Cu);
  m_single_skt_addr = api->SingleSktAddrGet();
  m_gang_skt_addr = api->GangSktAddrGet();
  m_cmp_data_addr = api->CompareDataAddrGet();
  m_cmp_mask_addr = api->CompareMaskAddrGet();
  m_osc_ctrl = static_cast<volatile u32*>(api->HWRegAddrGet(REG_OSC_CONTROL));
  m_osc_freq = static_cast<volatile u32*>(api->HWRegAddrGet(REG_OSC_FREQ));

  const u32 immr = ImmrBase();
  if ((hw::Read32(immr + kBR3) >> 20) == kFpgaChipSelectBase) {
    m_board_type = 1;
    m_board_ws = (hw::Read32(immr + kOR3) >> 4) & 0xF;
  } else if ((hw::Read32(immr + kBR0) >> 20) == kFpgaChipSelectBase) {
    m_board_type = 2;
    m_board_ws = (hw::Read32(immr + kOR0) >> 4) & 0xF;
  } else {
    m_board_type = 0;
    ExceptionThrow(37, __LINE__, kFile, "unable to determine Controller Board type");
  }

  u32 v = 0;
  if (api->SFValueGet("Debug Messages in Eventlog", &v)) m_debug_to_evtlog = v != 0;

  SocketFailStatusClear();
  m_initialized = true;

  for (u32 i = 0; i < nNumInitCB; ++i) {
    ose::dbgprintf("LM_Phapi: InitializeCallBack_%i\n", static_cast<int>(i));
    if (InitializeCallBacks[i]) InitializeCallBacks[i]();
  }
}

u16 LM_Phapi::ActiveDUTMaskGet() {
  EnsureInit();
  if (!m_skt_ctrl) return 0;
  return static_cast<u16>(hw::Rd16(m_skt_ctrl) >> 12);
}

u16 ActiveDUTMaskGet() { return theLM_Phapi.ActiveDUTMaskGet(); }

void LM_Phapi::ExcErrorMsg(u32 code, u16 line, const char* file, const char* text) {
  theLM_Phapi.EnsureInit();
  ExceptionThrow(code, line, file, text);
}

void LM_Phapi::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
  if (m_flashapi_p) {
    m_flashapi_p->ErrorRaise(code, line, file, text);
    return;
  }
  if (text)
    ose::dbgprintf("Error at %s line %d: %s\n", file, line, text);
  else
    ose::dbgprintf("Error at %s line %d\n", file, line);
}

void* LM_Phapi::AlignedBufGet(u32 size) {
  if (pPSCurPtrNum == 0) pPsElements[0] = reinterpret_cast<u8*>(RoundUp(reinterpret_cast<uintptr_t>(PsHeapBuff)));
  if (pPSCurPtrNum >= kAlignedMaxBlocks) {
    ExceptionThrow(31, __LINE__, kFile, "too many elements allocated");
    return nullptr;
  }
  const u32 want = size ? size : 1;
  u8* start = pPsElements[pPSCurPtrNum];
  const uintptr_t area_end = reinterpret_cast<uintptr_t>(PsHeapBuff) + kAlignedAreaSize;
  const uintptr_t end = RoundUp(reinterpret_cast<uintptr_t>(start) + want);
  if (end > area_end || end < reinterpret_cast<uintptr_t>(start)) {
    char msg[48];
    std::snprintf(msg, sizeof msg, "unable to alloc %d bytes", static_cast<int>(want));
    ExceptionThrow(31, __LINE__, kFile, msg);
    return nullptr;
  }
  pPsElements[++pPSCurPtrNum] = reinterpret_cast<u8*>(end);
  return start;
}

void LM_Phapi::AlignedBufFree(void*) {
  if (pPSCurPtrNum > 0) --pPSCurPtrNum;
}

u32 LM_Phapi::AlignedLiveBlocks() { return pPSCurPtrNum; }

void LM_Phapi::SocketFailStatusSet(DEV_OP_E op, u8 dut_mask, u64 address) {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (dut_mask & (1u << d)) m_fail[d] = {op, address};
}

void LM_Phapi::SocketFailStatusClear() {
  for (auto& r : m_fail) r = {DEV_OP_NONE, 0};
}

void LM_Phapi::SocketFailStatusGet(int dut, DEV_OP_E& op, u64& address) {
  if (!(dut >= 0)) ExcErrorMsg(32, __LINE__, kFile, "assert failed: nDUT>=0");
  if (!(dut < MAX_SOCKET_NUM)) ExcErrorMsg(32, __LINE__, kFile, "assert failed: nDUT<MAX_SOCKET_NUM");
  if (dut < 0 || dut >= MAX_SOCKET_NUM) return;
  op = m_fail[dut].op;
  address = m_fail[dut].address;
}

void LM_Phapi::SetFPGAAccessWS(int ws) {
  EnsureInit();
  if (m_board_type == 0) {
    ExceptionThrow(37, __LINE__, kFile, "unknown Controller Board type");
    return;
  }
  if (ws == -1) ws = static_cast<int>(m_board_ws);
  if (ws < 0 || ws > 15) {
    ExceptionThrow(39, __LINE__, kFile, nullptr);
    return;
  }
  const u32 reg = ImmrBase() + (m_board_type == 1 ? kOR3 : kOR0);
  u32 v = (hw::Read32(reg) & ~0xF0u) | (static_cast<u32>(ws) << 4);
  hw::Write32(reg, v);
  if (m_board_type == 1 && (v & 0x8000u)) {
    ose::dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    hw::Write32(reg, v & ~0x8000u);
  }
}

namespace {
void SetBits16(volatile u16* r, u16 bits, bool on) {
  if (!r) return;
  const u16 v = hw::Rd16(r);
  hw::Wr16(r, on ? static_cast<u16>(v | bits) : static_cast<u16>(v & ~bits));
}
void SetBits32(volatile u32* r, u32 bits, bool on) {
  if (!r) return;
  const u32 v = hw::Rd32(r);
  hw::Wr32(r, on ? (v | bits) : (v & ~bits));
}
}  // namespace

void LM_Phapi::SetNandLegacyMode(bool on) {
  EnsureInit();
  SetBits16(m_nand_mode, 0x10, on);
}

void LM_Phapi::RegisterAPI(BadBlockMgr* mgr) { m_BBMgr_p = mgr; }

u16 LM_Phapi::ActiveSocketMaskGet() {
  const u16 m = ActiveDUTMaskGet();
  u16 r = 0;
  for (int i = 0; i < 4; ++i)
    if (m & (1u << i)) r |= static_cast<u16>(1u << (3 - i));
  return r;
}

u16 LM_Phapi::ActiveReadDUTGet(u16* dut) {
  EnsureInit();
  if (!m_skt_ctrl || !m_skt_mode) return 0;
  if (dut) *dut = static_cast<u16>(((hw::Rd16(m_skt_ctrl) >> 8) & 0x3) + 1);
  return static_cast<u16>(hw::Rd16(m_skt_mode) & 0x200);
}

u16 LM_Phapi::ActiveReadSocketGet(u16* socket) {
  u16 dut = 0;
  const u16 r = ActiveReadDUTGet(&dut);
  if (socket) *socket = static_cast<u16>(5 - dut);
  return r;
}

u16 LM_Phapi::FPGAVerGet() {
  EnsureInit();
  return m_fpga_ver ? static_cast<u16>(hw::Rd32(m_fpga_ver) & 0xFFFF) : 0;
}

void LM_Phapi::EnableHWByteSwap(bool on) {
  EnsureInit();
  SetBits16(m_skt_ctrl, 0x800, on);
}

void LM_Phapi::EnableAddressShift(bool on) {
  EnsureInit();
  if (!m_skt_ctrl) return;
  const bool swap = (hw::Rd16(m_skt_ctrl) & 0x800) != 0;
  SetBits16(m_nand_mode, 0x2, on == swap);
}

void LM_Phapi::Set32BitAddressShift(int mode) {
  EnsureInit();
  SetBits16(m_nand_mode, 0x402, false);
  if (mode == 1) SetBits16(m_nand_mode, 0x400, true);
  if (mode == 0) SetBits16(m_nand_mode, 0x2, true);
}

void LM_Phapi::SetGNGWSBit(bool on) {
  EnsureInit();
  SetBits16(m_skt_mode, 0x80, on);
}

void LM_Phapi::OSC_Control_A31(bool on, OSC_FREQ_E f) {
  EnsureInit();
  if (on) {
    SetBits32(m_osc_ctrl, 0x80000000u, false);
    if (m_osc_freq) hw::Wr32(m_osc_freq, (hw::Rd32(m_osc_freq) & ~0x00FF0000u) | ((static_cast<u32>(f) & 0xFF) << 16));
    SetBits16(m_skt_mode, 0x1000, true);
  } else {
    SetBits32(m_osc_ctrl, 0x80000000u, true);
    SetBits16(m_skt_mode, 0x1000, false);
  }
}

void LM_Phapi::SetGangSktMode(u16 mask) {
  EnsureInit();
  if (mask >= 16) {
    ExceptionThrow(39, __LINE__, kFile, nullptr);
    return;
  }
  SetBits16(m_skt_mode, 0x200, false);
  if (m_skt_ctrl) hw::Wr16(m_skt_ctrl, static_cast<u16>((hw::Rd16(m_skt_ctrl) & 0x0FFF) | (mask << 12)));
}

void LM_Phapi::SetSingleSktMode(u16 socket) {
  EnsureInit();
  if (socket >= 5) {
    ExceptionThrow(39, __LINE__, kFile, nullptr);
    return;
  }
  SetBits16(m_skt_mode, 0x200, true);
  if (!m_skt_ctrl) return;
  u16 v = static_cast<u16>(hw::Rd16(m_skt_ctrl) & 0x0CFF);
  if (socket) v = static_cast<u16>(v | ((socket - 1) << 8) | (1u << (12 + socket - 1)));
  hw::Wr16(m_skt_ctrl, v);
}

void LM_Phapi::ScopePinSet(bool on) {
  EnsureInit();
  SetBits16(m_scope_pin, 0x80, on);
}

u32 LM_Phapi::SysEvtChk() {
  EnsureInit();
  return m_flashapi_p ? m_flashapi_p->SysEvtPoll() : 0;
}

u32 LM_Phapi::SingleSktBaseAddrGet() { EnsureInit(); return m_single_skt_addr; }
u32 LM_Phapi::GangSktBaseAddrGet() { EnsureInit(); return m_gang_skt_addr; }

u32 LM_Phapi::ClockMS() {
  const u32 now = ose::clock();
  if (now < m_last_clock_us) ++m_clock_wraps;
  m_last_clock_us = now;
  return now / 1000 + m_clock_wraps * 4294967u;
}

void LM_Phapi::fc_printf(const char* fmt, ...) {
  char buf[1000];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (m_initialized && m_debug_to_evtlog)
    Post2EvtLog(buf);
  else
    ose::dbgprintf("%s", buf);
}

void LM_Phapi::Post2EvtLog(const char* text) {
  if (!text) return;
  constexpr size_t kPiece = 85;
  const char* p = text;
  while (*p) {
    // The line ends at the next LF, or when none is left, at the next CR.
    const char* end = std::strchr(p, '\n');
    if (!end) end = std::strchr(p, '\r');
    if (!end) end = p + std::strlen(p);
    for (const char* s = p; s < end; s += kPiece) {
      char piece[kPiece + 1];
      const size_t n = static_cast<size_t>(end - s) < kPiece ? static_cast<size_t>(end - s) : kPiece;
      std::memcpy(piece, s, n);
      piece[n] = '\0';
      if (m_flashapi_p)
        m_flashapi_p->EvtLogWrite(piece);
      else
        ose::dbgprintf("%s\n", piece);
    }
    p = end;
    while (*p == '\r' || *p == '\n') ++p;
  }
}

void LM_Phapi::InitCallbackSet(InitCallback fn) {
  if (nNumInitCB >= kMaxInitCallbacks) {
    ose::dbgprintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
    return;
  }
  InitializeCallBacks[nNumInitCB++] = fn;
}

void LM_Phapi::AddMallocInfo(void* p, u32 line, const char* file) {
  if (!MallocInfo) {
    MallocInfo = static_cast<MallocRecord*>(modheap::Alloc(sizeof(MallocRecord) * kMaxMallocInfo));
    if (!MallocInfo) return;
  }
  if (MallocInfoCount >= kMaxMallocInfo) return;
  MallocRecord& r = MallocInfo[MallocInfoCount++];
  r.ptr = p;
  r.line = line;
  std::snprintf(r.file, sizeof r.file, "%s", file ? file : "");
}

void LM_Phapi::RemoveMallocInfo(void* p) {
  for (u16 i = 0; i < MallocInfoCount; ++i) {
    if (MallocInfo[i].ptr != p) continue;
    MallocInfo[i] = MallocInfo[--MallocInfoCount];
    return;
  }
  ose::dbgprintf("DynPtrArray::Remove: element not in list\n");
}

void LM_Phapi::DumpMallocInfo() {
  ose::dbgprintf("DumpMallocInfo:\n");
  for (u16 i = 0; i < MallocInfoCount; ++i)
    ose::dbgprintf("MALLOC: p=0x%X, %s line %d\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(MallocInfo[i].ptr)),
                   MallocInfo[i].file, static_cast<int>(MallocInfo[i].line));
}
