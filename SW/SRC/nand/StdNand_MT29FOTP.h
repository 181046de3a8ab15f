// The device class of the Micron MT29C4G48MAAGB: the engine plus the device's
// one-time-programmable area procedure.
#pragma once
#include "stdnand.h"

class StdNand_MT29FOTP : public StdNand {
 public:
  static StdNand_MT29FOTP* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                     const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                     DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1, u64 die_bound2,
                                     u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit);

  StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
                   NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type,
                   u64 die_bound1, u64 die_bound2, u64 die_bound3, u64 die_bound4, u64 die_bound5,
                   bool mark16bit);
  ~StdNand_MT29FOTP() override;

  u32 Protect() override;
  u32 ProgStatusCheck() override;
  u32 BlankCheckOTP() override;
  u32 ProgramOTP(ImagePageInfo& info) override;
  u32 VerifyOTP(ImagePageInfo& info) override;
  u32 ReadOTP(ImagePageInfo& info) override;
  virtual u32 ReadOTP(ImagePageInfo& info, bool all);
  virtual void EnterOTPMode();
  virtual void ExitOTPMode();

  // Status after a program (otp: the lock of the area); failing-DUT mask.
  u8 StatusCheck(bool otp);
  // Command, then each socket's address bytes of (block, page, column).
  void CmdAddrLatch(u8 cmd, const u32* blocks, u16 page, u16 column, bool row_only);

  static void* operator new(size_t, void* where) { return where; }
  static void operator delete(void*, void*) {}
  using TWAlgorithm::operator delete;

 private:
  // The common frame: settings, die 0, chip enable, OTP mode in and out.
  bool OTPBegin();
  void OTPEnd(bool entered);
  // Reads an OTP record's page into the devices' data registers.
  // Runs body(index, record, data, size) for each OTP page of the table that
  // lies in the window (and, when `selected_only`, that the host selected for
  // programming), while it answers 0; returns the first nonzero answer.
  template <class Body>
  u32 ForEachOTPSectorOfWindow(ImagePageInfo& info, bool selected_only, Body body) {
    const NAND_OTP_Info* otp = m_otp_info_p;
    u32 r = 0;
    for (u32 i = 0; i < otp->otp_pages && r == 0; ++i) {
      const OTPSector& rec = otp->otp_sectors[i];
      if (!OTPInWindow(info, rec.host_sector)) continue;
      if (selected_only && !m_flash_api_p->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, rec.host_sector))
        continue;
      u8* data = nullptr;
      u32 size = 0;
      if (!OTPSectorData(info, rec.host_sector, &data, &size)) continue;
      r = body(i, rec, data, size);
    }
    return r;
  }
  void OTPPageRead(bool features, const OTPSector& rec);
  // Compares a record's words with expected data (null: erased) on every socket.
  u32 OTPCompare(const OTPSector& rec, const u8* expect, u32 words, AlgorithmTypes::DEV_OP_E op, u32 fail);
};
