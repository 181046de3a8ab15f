// Socket failures of schemes: one socket with its reason, or, for a scheme
// that cannot work, every socket at each bad-block hand-over.
#pragma once
#include <cstdio>

#include "ProgAPI.h"

namespace scheme_fail {

// Writes the reason to the event log and fails DUT `dut`; false when the host
// has no socket left.
inline bool Socket(FlashProgAPI* host, int dut, const char* text) {
  host->EvtLogWrite(text);
  return host->SocketFailReport(static_cast<AlgorithmTypes::DEV_OP_E>(6), static_cast<u8>(1u << dut), 0, 1);
}

// A socket whose bad-block list does not fit the structure it is written into
// fails as one with too many bad blocks; false when the host has none left.
inline bool ListTooLong(FlashProgAPI* host, int dut, u32 listed) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks", 4 - dut, static_cast<int>(listed + 1));
  return Socket(host, dut, msg);
}

}  // namespace scheme_fail

class SchemeRefusal {
 public:
  void Set(const char* text) {
    if (!m_set) std::snprintf(m_text, sizeof m_text, "%s", text);
    m_set = true;
  }
  void Clear() { m_set = false; }
  bool IsSet() const { return m_set; }
  // Fails every socket; 1 when the host has none left.
  int FailAll(FlashProgAPI* host) const {
    int result = 0;
    for (int i = 0; i < 4; ++i)
      if (!scheme_fail::Socket(host, i, m_text)) result = 1;
    return result;
  }

 private:
  char m_text[128] = {};
  bool m_set = false;
};
