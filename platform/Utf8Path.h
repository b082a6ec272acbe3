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

}  // namespace platform
