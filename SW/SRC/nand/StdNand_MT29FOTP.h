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

  static void* operator new(size_t, void* where) { return where; }
  static void operator delete(void*, void*) {}
  using TWAlgorithm::operator delete;
};
