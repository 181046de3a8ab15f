// The host firmware's programming interface, as the module calls it. The
// object lives in the host; the module receives a pointer in the connect signal.
// Operations are declared in the host's slot order; a host built apart from
// the module calls them by slot, so the classes declare no virtual destructor
// (it would take the first slots). The module never deletes the object.
#pragma once
#include "AlgTypes.h"

class ProgAPI {
 public:
  virtual void VccSet(u16 level_10mv, u32 flag) = 0;
  virtual void VppSet(u16 level_10mv, u32 flag) = 0;
  virtual void VihSet(u16 level_10mv, u32 flag) = 0;
  virtual void PinLevelSet(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level, u32 a,
                           u32 b) = 0;
  virtual u32 SysEvtPoll() = 0;
  virtual void PinModeSet(AlgorithmTypes::PIN_NAME_E pin, u32 mode, u32 flag) = 0;
  virtual void DelayLong(u32 t) = 0;
  virtual void DelayShort(u32 t) = 0;
  virtual u32 SktAddrGet() = 0;
  virtual u32 GangSktAddrGet() = 0;
  virtual u32 CompareDataAddrGet() = 0;
  virtual u32 CompareMaskAddrGet() = 0;

 protected:
  ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
 public:
  virtual const char* InfoStrGet(u32 id) = 0;
  virtual bool OptionFlagGet(u32 id) = 0;
  virtual u32 SingleSktAddrGet() = 0;
  virtual void PinInitStart(u32 n) = 0;
  virtual bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 data) = 0;
  virtual bool SectorSelectGet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector) = 0;
  virtual void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) = 0;
  virtual void SectorSelectUpdate() = 0;
  virtual void AccessTimingSet(u32 t) = 0;
  virtual void* MemAlloc(u32 bytes) = 0;
  virtual void MemFree(void* p) = 0;
  virtual bool SFValueGet(const char* name, u32* out) = 0;
  virtual bool SFStringGet(const char* name, char* out) = 0;
  virtual void EvtLogWrite(const char* text) = 0;
  virtual bool PinValidCheck(AlgorithmTypes::PIN_NAME_E pin) = 0;
  virtual void ErrorRaise(u32 code, u16 line, const char* file, const char* text) = 0;
  virtual void SocketStateSet(u32 state, u32 socket) = 0;
  virtual u32* CurrentOpGet() = 0;
  virtual u32 SocketStateGet(u16 socket) = 0;
  virtual u32 WorkSpaceGet(void** out) = 0;
  virtual u32 ImageBufGet(u32 image_offset, void** dest, u32 length) = 0;
  virtual void ReadPhaseSet(u32 phase) = 0;
  virtual void* HWRegAddrGet(u32 id) = 0;
  virtual void BBScanDoneSet(bool done) = 0;
  virtual void PowerStateSet(bool on) = 0;
  virtual u32 JobTypeGet() = 0;
  virtual bool MassStorageSeek(u32 mode, u64* a, u64* b, u64* c) = 0;

 protected:
  ~FlashProgAPI() = default;
};

namespace ProgAPIConst {
constexpr u32 SOCKET_ACTIVE = 1;
constexpr u32 SOCKET_OFF = 4;
constexpr u32 JOB_PROGRAM = 1;
constexpr u32 INFO_USER_DATA_SIZE = 18;
constexpr u32 OPTION_WORDS_IN_MODULE_ORDER = 8;
constexpr u32 READ_PHASE_COMMAND = 1;
constexpr u32 READ_PHASE_DATA = 2;
constexpr u32 MSS_QUERY = 1;
constexpr u32 MSS_REPORT = 2;
constexpr u32 MSS_SEEK = 3;
// Host register ids of HWRegAddrGet.
constexpr u32 REG_SOCKET_MODE = 5;
constexpr u32 REG_SOCKET_CONTROL = 6;
constexpr u32 REG_OSC_CONTROL = 8;
constexpr u32 REG_FPGA_VERSION = 12;
constexpr u32 REG_DIE_READ_0 = 13;  // 13..16
constexpr u32 REG_OSC_FREQ = 21;
constexpr u32 REG_NAND_MODE = 26;
}  // namespace ProgAPIConst
