/*
 * Converts text between UTF-8 and UTF-16 in two passes: the first call, given no buffer, returns
 * the length needed, and the second fills a string of that size. Empty input, input longer than an
 * int can count, or a failed first pass gives an empty string.
 */
#include "platform/win32/WideText.h"

#include <climits>

namespace platform::win32 {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  // The explicit length keeps embedded null characters and adds no terminator to the result.
  const int length = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  return text;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int length = static_cast<int>(utf16.size());
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return {};
  std::string text(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), narrow, nullptr, nullptr);
  return text;
}

std::string Narrow(const wchar_t* utf16) {
  // A std::wstring cannot be built from a null pointer, so null becomes empty text here.
  return utf16 == nullptr ? std::string() : Narrow(std::wstring(utf16));
}

}  // namespace platform::win32
