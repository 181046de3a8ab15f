// Driver of the programmer's FPGA NAND sequencer: register map, FPGA kinds,
// self-tests, processor-driven bus cycles, the sequencer's page-memory banks
// with program and compare, bit-error readout and the stream unit.
#pragma once
#include "AlgTypes.h"
#include "ProgAPI.h"

// Sequencer parameters filled by the engine.
struct NAND_API_PARMS {
  // Counted in bus words, not bytes: a page of 2048 + 64 bytes is 2112 words on an 8-bit bus and
  // 1056 on a 16-bit bus.
  u32 page_words;      // main + spare, in bus words
  u32 addr_cycles;     // 3, 4 or 5
  u32 bus_width;       // 8 or 16
  u32 wait_states;     // access wait states of the sequencer
  u8 two_cmd_read;     // read with 0x00 ... 0x30
  u32 busy_poll_us;    // delay before the first status poll
};

// Driver object for one sequencer. A page operation takes several calls in order: fill a bank with
// CopyData2BRAM, load the address with SM_SetNandAddr, start with SM_DataWriteBuff8 or
// SM_DataCompareBuff8, then collect the outcome with the matching GetResult call. The start calls
// do not wait, so the bank and address in use must stay unchanged until the result has been read.
class NANDHardwareAPI {
 public:
  static constexpr u32 kObjBlockSize = 244;
  // Size in bytes of the ring that stream offsets wrap in: offset 0x4900 lands at 0x100.
  static constexpr u32 QV_PAGE_RAM_SIZE = 0x4800;
  // Rows of the bit-error table. With 512 main bytes per sector this covers 8192 main bytes;
  // errors in higher sectors get no table entry.
  static constexpr u32 kErrSectors = 16;

  // Host register ids (HWRegAddrGet).
  enum HostRegId : u32 {
    REG_DUT_DATA0 = 0,  // 0..3
    REG_CONTROL = 4,
    REG_PIN_CONFIG = 5,
    REG_SELECT = 7,
    REG_PIN_MODE = 8,
    REG_PIN_MODE2 = 9,
    REG_FPGA_VERSION = 12,
    REG_DUT_READ0 = 13,  // 13..16
    REG_STROBE = 21,
    REG_COMPARE_MODE = 26,
  };

  // Stream-unit registers at fixed controller-board addresses.
  static constexpr u32 MS_CTRL_REG = 0xFA800218;
  static constexpr u32 MS_REG_224 = 0xFA800224;
  static constexpr u32 MS_BYTE_COUNT_REG = 0xFA800228;
  static constexpr u32 MS_REG_230 = 0xFA800230;
  static constexpr u32 MS_REG_234 = 0xFA800234;
  static constexpr u32 MS_REG_23C = 0xFA80023C;
  static constexpr u32 MS_BYTE_COUNT2_REG = 0xFA800240;
  static constexpr u32 MS_REG_248 = 0xFA800248;
  static constexpr u32 MS_REG_24C = 0xFA80024C;
  static constexpr u32 QV_CPU_BRAM = 0xFA824000;
  static constexpr u32 FREE_COUNTER = 0xFA20099C;

  static NANDHardwareAPI* CreateObj();
  void DeleteObj();

  NANDHardwareAPI();
  virtual ~NANDHardwareAPI();

  u32 Initialize(FlashProgAPI* host, bool fpga_ce);
  bool SpeedUpInstalled() const { return m_bSpeedUp; }
  // Not the same test as IsQuorvane(): version 0xF112 passes here only with revision 2 or above,
  // while 0xF117 passes with any revision.
  bool IsQVSupported() const { return m_QVRevision >= 2 || m_FpgaVersion == 0xF117; }
  bool IsDUTSpecificCESupported() const { return m_bSpeedUp && m_FpgaRevision >= 5; }
  // A zero block address means no per-error records, in which case GetBitErrStatus() returns the
  // raw status and leaves its table alone.
  bool HasBitErrBlock() const { return m_BitErrBlock != 0; }
  u16 FpgaVersion() const { return m_FpgaVersion; }
  u8 FpgaRevision() const { return m_FpgaRevision; }
  u8 QVRevision() const { return m_QVRevision; }
  u8 ErrBitsAllowedPerSectorGet() const { return ErrBitsAllowedPerSector; }
  u8 SectorStructureGet() const { return m_SectorStructure; }

  void SM_InitNandParameters(const NAND_API_PARMS* parms);
  void SetFPGADefaults();
  void RestoreHWDefaults();
  void InitPins(AlgorithmTypes::PIN_NAME_E ce, AlgorithmTypes::PIN_NAME_E we, AlgorithmTypes::PIN_NAME_E oe,
                AlgorithmTypes::PIN_NAME_E ale, AlgorithmTypes::PIN_NAME_E cle);
  void PinSet(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level);
  void SetDataPins(u16 value, bool write);
  void ExtPinEnable(bool on);
  void FPGARegisterTest();
  void FPGATest_BRAM();
  void ExceptionThrow(u32 code, u16 line, const char* file, const char* text);

  // Processor-driven cycles.
  void SetCLE(bool on);
  void SetALE(bool on);
  void AddrWriteSet(const u16 values[4]);
  void DataWriteSet(const u16 values[4]);       // one per-socket data write cycle
  u16 DataCompareSet(const u16 expected[4]);    // one per-socket compare cycle -> failing DUTs
  void DataWriteBuff8(const u8* data, u32 count);
  void DataWriteBuff16(const u16* data, u32 count);
  u16 DataCompareBuff8(const u8* data, u32 count);
  u16 DataCompareBuff16(const u16* data, u32 count);
  // record[i] is written only when DUT i exceeds limit, so the caller has to preset the entries to
  // tell the cases apart.
  u16 DataCompareBuff8(const u8* data, u32 count, s32 limit, u32 record[4]);
  u16 DataCompareBuff16(const u16* data, u32 count, s32 limit, u32 record[4]);

  // Sequencer.
  void SM_Clear();
  void SM_SetInterleavedVerify(bool on);
  void SM_SetSwitchMask(u32 mux, u32 input);
  void SM_ResetSwitchMask();
  void SM_SetNandAddr(const u32 addr[5], u32 bank);
  void CopyData2BRAM(const u8* data, u32 bank, u32 bytes);
  void SM_DataWriteBuff8(u32 count, u32 bank);
  u32 SM_DataCompareBuff8(u32 count, u32 bank, bool full);
  u8 SM_ProgData_GetResult();
  u8 SM_VerData_GetResult();
  // Counts are added to what table already holds, so the caller clears it before the first page.
  u32 GetBitErrStatus(u8 table[kErrSectors][4], u16 main_bytes, u16 spare_bytes);

  // Stream unit.
  void QV_StartOp(u32 op, u32 count, u32 offset, bool full, bool count_bytes, u32 bank);
  void SD_MassStorageWaitDone();
  void SD_MassStorageLoad(u32 n);
  void SD_MassStorageSetNumPages(u32 n);
  void QV_MassStorageSetBRAMAddr(u32 addr);
  void QV_MassStorageSetAddrWrapMode(bool on);
  u32 QV_MassStorageGetCurrentBRAMBuffer();
  void QV_CopyBRAMBuffer(u8* dest, u32 bytes, u32 offset, bool count_bytes);
  void QV_SetBRAM_Mux(u32 mode);
  void QV_DataInputSel(u32 input);
  void QV_Reset();

 private:
  // These two versions take a separate stream bank address before each start and keep bank 1 at
  // m_FPGA_BRAM3_p.
  bool IsQuorvane() const { return m_FpgaVersion == 0xF112 || m_FpgaVersion == 0xF117; }
  u32 Bank1Addr() const;
  u32 CountRegValue(u32 count, u32 bank) const;
  u8 WaitSeqResult(u32 polls, const char* const texts[3]);
  void PulseReset();
  void Raise553(u16 line, const char* text);
  template <class T>
  u16 CompareCounting(const T* data, u32 count, s32 limit, u32 record[4], u16 bits);

  // Registers handed out by the host (bus addresses).
  u32 m_SingleSkt_p;
  // Gang access: a write runs one write cycle, and a read returns the mask of DUTs that differ
  // from the value in m_CmpData_p.
  u32 m_GangSkt_p;
  u32 m_CmpData_p;
  u32 m_Control_p;
  u32 m_DutData_p[4];
  u32 m_DutRead_p[4];
  u32 m_Select_p;
  u32 m_CmpMode_p;
  u32 m_Strobe_p;
  u32 m_PinMode_p;
  u32 m_PinMode2_p;
  u32 m_PinConfig_p;
  // Derived from the FPGA base.
  u32 m_FPGA_BRAM_p;
  u32 m_AddrRegs_p;
  u32 m_FPGA_BRAM3_p;
  u32 m_SM_CTRL_REG;
  u32 m_SM_CONFIG_REG;
  u32 m_SM_COUNT_REG;
  u32 m_SM_COMP_Q_REG;
  u32 m_SM_SWITCH_REG[3];
  u32 m_PinRouting_p;
  u32 m_BitErrStatus_p;
  u32 m_ExtPinEnable_p;
  u32 m_SM_BUSYWAIT_REG;
  u32 m_StreamBankAddr_p;
  u32 m_MsAddr_p;
  u32 m_BitErrBlock;
  // Configuration.
  u32 m_DataMask;
  // Written to the switch registers together with m_DataMask and m_HostStrobeRouting;
  // SM_ResetSwitchMask() zeroes the registers but keeps these copies, so the routing can be
  // applied again.
  u32 m_FpgaPinRouting;
  u32 m_HostStrobeRouting;
  u32 m_ALE_mask;
  u32 m_CLE_mask;
  // Bank 1 position for the count register, where it is shifted left by 16. It must stay below
  // 0x2000 or it runs into the bank flag in bit 29.
  u32 m_Bank1Offset;
  u32 m_StreamBank1Addr;
  FlashProgAPI* m_host;
  u8 m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE;
  u16 m_FpgaVersion;
  u8 m_FpgaRevision;
  u8 m_QVRevision;
  // 8 or 16; used to convert between bus words and byte offsets.
  u8 m_BusWidth;
  bool m_bFpgaCE;
  bool m_bSpeedUp;
  u8 ErrBitsAllowedPerSector;
  // Page layout used to map an error offset to a sector. 0 is fixed 528-byte sectors, 1 is all
  // main data followed by 16 spare bytes per sector, 2 is sectors of computed length, and 3 is
  // like 1 with a computed spare share. Values above 3 are rejected.
  u8 m_SectorStructure;
};
