#pragma once
// A std::filesystem path from one of the program's paths, which are UTF-8 on
// every system. A path built from a narrow text would take it in the system
// code page on Windows, which cannot spell every folder name: a save folder
// with Japanese characters would not be found.
#include <filesystem>
#include <string>

namespace platform {

inline std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// And back: the program's UTF-8 text of a path, with the system's separators
// or (generic) with '/'.
inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
inline std::string GenericUtf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
