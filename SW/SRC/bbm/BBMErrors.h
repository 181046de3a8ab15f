// Error codes the schemes raise, the operation reported with a socket a scheme
// fails, and the raise itself. A scheme file gets a raise bound to its own file
// text from BBM_REGISTER_SCHEME (SchemeRaise); shared models and helpers raise
// with the file their carrier hands them.
#pragma once
#include "AlgTypes.h"
#include "LM_Phapi.h"

namespace bbm_err {

enum Code : u32 {
  kAlignedArea = 31,    // aligned-buffer area exhausted or misused
  kAssert = 32,         // "assert failed: ..." and "not intialized"
  kNotSupported = 33,   // operation not supported
  kWaitStates = 39,     // wait states out of range
  kNoBlock = 40,        // a block or page outside the device, the image or the window
  kUserDataSize = 41,   // user-data image larger than the scheme can hold
  kWorkSpace = 545,     // host work space too small
  kFailed = 552,        // a scheme or service that cannot do what is asked
  kParameter = 553,     // a setting, image value or geometry refused
  kStreamSeek = 689,    // the host's stream could not be positioned
};

// Operation code of SocketFailReport when a scheme fails a socket.
constexpr AlgorithmTypes::DEV_OP_E kFailOp = static_cast<AlgorithmTypes::DEV_OP_E>(6);

inline void Raise(const char* file, u32 code, u16 line, const char* text = nullptr) {
  LM_Phapi::ExcErrorMsg(code, line, file, text);
}

}  // namespace bbm_err
