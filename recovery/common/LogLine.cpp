#include "recovery/common/LogLine.h"

#include <cstdio>
#include <vector>

bool CLogLine::Append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool fit = AppendV(format, args);
  va_end(args);
  return fit;
}

bool CLogLine::AppendV(const char* format, va_list args) {
  if (m_full) return false;
  size_t left = m_room - m_text.size();
  std::vector<char> buffer(left + 1);
  int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  if (needed < 0) {  // an encoding error: the piece is dropped
    m_full = true;
    return false;
  }
  size_t length = static_cast<size_t>(needed);
  if (length > left) {
    m_text.append(buffer.data(), left);
    m_full = true;
    return false;
  }
  m_text.append(buffer.data(), length);
  return true;
}
