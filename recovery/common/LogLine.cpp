#include "recovery/common/LogLine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Control characters (a line break in a file name, say) become "\xHH", so no
// text can end a line early and forge the next one; every other byte stays.
std::string EscapeControls(const char* text, size_t length) {
  std::string escaped;
  escaped.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    if (!IsControl(text[i])) {
      escaped += text[i];
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned char>(text[i]));
    escaped += code;
  }
  return escaped;
}

}  // namespace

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
  // Escaping only lengthens the text, so the piece cut to the room first
  // still fills it after escaping.
  const size_t length = static_cast<size_t>(needed);
  const std::string piece = EscapeControls(buffer.data(), std::min(length, left));
  if (length > left || piece.size() > left) {
    m_text.append(piece, 0, left);
    m_full = true;
    return false;
  }
  m_text.append(piece);
  return true;
}
