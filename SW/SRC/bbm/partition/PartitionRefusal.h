// A partition scheme's refusal: the first setting or layout it cannot serve
// without leaving part of the image unwritten. It is raised as error 553 when
// met (553 unless the scheme's own code is another), and at power-up every
// socket fails with its text.
#pragma once
#include <cstdio>

#include "bbm/BBMErrors.h"
#include "bbm/BadBlockMgr.h"

namespace partition_refusal {

class Refusal {
 public:
  void Clear() { m_text[0] = '\0'; }
  bool Refused() const { return m_text[0] != '\0'; }
  const char* Text() const { return m_text; }
  // Kept when it is the first.
  void Note(const char* text) {
    if (!Refused()) std::snprintf(m_text, sizeof m_text, "%.*s", static_cast<int>(sizeof m_text - 1), text);
  }
  void Raise(const char* file, u16 line, const char* text, u32 code = bbm_err::kParameter) {
    bbm_err::Raise(file, code, line, text);
    Note(text);
  }
  // A required setting: false, with its "Missing parameter" error raised and
  // noted, when it is absent.
  bool ReadRequired(BadBlockMgr& s, const char* name, u32* value, u16 line, const char* file) {
    if (s.SFValueGetPrivate(name, value, line, file)) return true;
    Note(s.MissingSetting());
    return false;
  }

 private:
  char m_text[80] = {};
};

}  // namespace partition_refusal
