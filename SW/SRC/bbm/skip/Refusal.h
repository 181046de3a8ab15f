// Stand-in until the framework offers it: fail every socket with the reason.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace refusal {

// Event-log line, socket failure (operation 6, DUT bit, 0, 1) for each socket;
// 1 when the host says no socket is left.
inline int FailEverySocket(BadBlockMgr& s, const char* text) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    s.m_flashapi_p->EvtLogWrite(text);
    if (!s.m_flashapi_p->SocketFailReport(static_cast<AlgorithmTypes::DEV_OP_E>(6), static_cast<u8>(1u << i), 0, 1))
      result = 1;
  }
  return result;
}

inline int FailSocket(BadBlockMgr& s, int dut, const char* text) {
  s.m_flashapi_p->EvtLogWrite(text);
  return s.m_flashapi_p->SocketFailReport(static_cast<AlgorithmTypes::DEV_OP_E>(6), static_cast<u8>(1u << dut), 0, 1)
             ? 0
             : 1;
}

}  // namespace refusal
