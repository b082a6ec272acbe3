#pragma once
// A log line being put together piece by piece in a room of fixed size: a
// piece that does not fit is cut so that the text fills the room exactly,
// and after a cut nothing more is added. Control characters in a piece are
// written as "\xHH" (and count against the room as such).
#include <cstdarg>
#include <string>

#include "recovery/common/PrintfFormat.h"

class CLogLine {
 public:
  explicit CLogLine(size_t room) : m_room(room) {}

  // Appends one formatted piece; false when it had to be cut (or an earlier
  // piece was).
  bool Append(const char* format, ...) RB_PRINTF_FORMAT(2, 3);
  bool AppendV(const char* format, va_list args) RB_PRINTF_FORMAT(2, 0);

  const std::string& text() const { return m_text; }

 private:
  size_t m_room;
  std::string m_text;
  bool m_full = false;
};
