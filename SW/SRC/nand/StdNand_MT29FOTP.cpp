#include "StdNand_MT29FOTP.h"

#include "LM_Phapi.h"

StdNand_MT29FOTP* StdNand_MT29FOTP::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                              const StdNandParamsPins* params, NAND_OTP_Info* otp,
                                              NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type,
                                              u64 die_bound1, u64 die_bound2, u64 die_bound3, u64 die_bound4,
                                              u64 die_bound5, bool mark16bit) {
  void* block = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
  if (!block) return nullptr;
  return new (block) StdNand_MT29FOTP(parms, pins, groups, params, otp, dies, parms64, algo_type, die_bound1,
                                      die_bound2, die_bound3, die_bound4, die_bound5, mark16bit);
}

StdNand_MT29FOTP::StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                   const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                   DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1, u64 die_bound2,
                                   u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit)
    : StdNand(parms, pins, groups, params, otp, dies, parms64, algo_type, die_bound1, die_bound2, die_bound3,
              die_bound4, die_bound5, mark16bit) {}

StdNand_MT29FOTP::~StdNand_MT29FOTP() = default;
