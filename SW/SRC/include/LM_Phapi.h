// Host-service wrapper: the registered host interface, controller-board
// registers and type, active sockets, the error channel, socket failure
// records and the aligned-buffer area for the module's objects.
#pragma once
#include "ProgAPI.h"

class BadBlockMgr;
class TWAlgorithm;

constexpr int MAX_SOCKET_NUM = 4;

enum OSC_FREQ_E : u32 { OSC_FREQ_0 = 0 };

class LM_Phapi {
 public:
  static constexpr u32 kAlignedAreaSize = 14336;
  static constexpr u32 kAlignedMaxBlocks = 13;
  static constexpr u32 kMaxInitCallbacks = 10;

  typedef void (*InitCallback)();

  struct SocketFailRecord {
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
  };

  LM_Phapi();

  // Used by the module.
  static void LMRegisterAPI(FlashProgAPI* api);
  void Initialize();
  u16 ActiveDUTMaskGet();
  static void ExcErrorMsg(u32 code, u16 line, const char* file, const char* text);
  static void ExceptionThrow(u32 code, u16 line, const char* file, const char* text);
  static void* AlignedBufGet(u32 size);
  static void AlignedBufFree(void* p);
  void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u64 address);
  void SocketFailStatusClear();
  void SetFPGAAccessWS(int ws);
  void SetNandLegacyMode(bool on);
  static void RegisterAPI(BadBlockMgr* mgr);

  // Offered to the module's code; not called by it today.
  u16 ActiveSocketMaskGet();
  u16 ActiveReadDUTGet(u16* dut);
  u16 ActiveReadSocketGet(u16* socket);
  u16 FPGAVerGet();
  void EnableHWByteSwap(bool on);
  void EnableAddressShift(bool on);
  void Set32BitAddressShift(int mode);
  void SetGNGWSBit(bool on);
  void OSC_Control_A31(bool on, OSC_FREQ_E f);
  void SetGangSktMode(u16 mask);
  void SetSingleSktMode(u16 socket);
  void ScopePinSet(bool on);
  u32 SysEvtChk();
  u32 SingleSktBaseAddrGet();
  u32 GangSktBaseAddrGet();
  u32 ClockMS();
  void fc_printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static void Post2EvtLog(const char* text);
  void SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E& op, u64& address);
  static void InitCallbackSet(InitCallback fn);
  static void AddMallocInfo(void* p, u32 line, const char* file);
  static void RemoveMallocInfo(void* p);
  static void DumpMallocInfo();

  // State (read by tests and by the module's diagnostics).
  u32 BoardType() const { return m_board_type; }
  u32 BoardWaitStates() const { return m_board_ws; }
  bool DebugToEventLog() const { return m_debug_to_evtlog; }
  static bool IsInitialized() { return m_initialized; }
  static FlashProgAPI* Api() { return m_flashapi_p; }
  static u32 AlignedLiveBlocks();

  static bool m_initialized;
  static FlashProgAPI* m_flashapi_p;
  static BadBlockMgr* m_BBMgr_p;
  static TWAlgorithm* m_TWAlg_p;

 private:
  void EnsureInit();

  u32 m_board_ws;
  u32 m_board_type;
  volatile u16* m_skt_ctrl;
  volatile u16* m_skt_mode;
  volatile u32* m_osc_ctrl;
  volatile u32* m_osc_freq;
  volatile u16* m_nand_mode;
  volatile u32* m_fpga_ver;
  volatile u16* m_scope_pin;
  u32 m_single_skt_addr;
  u32 m_gang_skt_addr;
  u32 m_cmp_data_addr;
  u32 m_cmp_mask_addr;
  bool m_debug_to_evtlog;
  SocketFailRecord m_fail[MAX_SOCKET_NUM];
  u32 m_last_clock_us;
  u32 m_clock_wraps;
};

extern LM_Phapi theLM_Phapi;
// Free-function twin of LM_Phapi::ActiveDUTMaskGet.
u16 ActiveDUTMaskGet();
