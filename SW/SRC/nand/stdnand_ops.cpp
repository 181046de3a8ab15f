// Block operations of the program, verify, erase and one-time-programmable
// paths. This build does not provide them yet: each reports the operation as
// not supported (error 33) and answers a failure, so a caller stops cleanly.
#include "FlashAlg.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
u32 Unsupported(u16 line, u32 result) {
  FlashAlg::NotSupported(line);
  return result;
}
}  // namespace

u32 StdNand::ProgStatusCheck() { return Unsupported(__LINE__, ALG_PROGRAM_FAIL); }
u32 StdNand::GetProgResult(u32, u32*, u32) { return Unsupported(__LINE__, ALG_PROGRAM_FAIL); }
u32 StdNand::EraseBlock(u32, u32*, u32*) { return Unsupported(__LINE__, ALG_ERASE_FAIL); }
u32 StdNand::ProgramBlock_Std(ImagePageInfo&, u32, u32*) { return Unsupported(__LINE__, ALG_PROGRAM_FAIL); }
u32 StdNand::ProgramBlock_SM(ImagePageInfo&, u32, u32*) { return Unsupported(__LINE__, ALG_PROGRAM_FAIL); }
u32 StdNand::VerifyBlock_Std(ImagePageInfo&, u32, u32*) { return Unsupported(__LINE__, ALG_VERIFY_FAIL); }
u32 StdNand::VerifyBlock_SM(ImagePageInfo&, u32, u32*) { return Unsupported(__LINE__, ALG_VERIFY_FAIL); }
u32 StdNand::BlankCheckOTP() { return Unsupported(__LINE__, ALG_BLANKCHECK_FAIL); }
u32 StdNand::ProgramOTP(ImagePageInfo&) { return Unsupported(__LINE__, ALG_PROGRAM_FAIL); }
u32 StdNand::VerifyOTP(ImagePageInfo&) { return Unsupported(__LINE__, ALG_VERIFY_FAIL); }
u32 StdNand::ReadOTP(ImagePageInfo&) { return Unsupported(__LINE__, ALG_READ_FAIL); }
