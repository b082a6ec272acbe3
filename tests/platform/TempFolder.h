#pragma once
// A fresh folder below the system's temporary folder, removed with all its
// contents when the test ends; small file helpers for tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PathSeparator.h"
#ifdef _WIN32
#include <random>

#include "platform/win32/WideText.h"
#endif

namespace testsupport {

// A path of the program's own (UTF-8) for std::filesystem and the streams,
// which take a narrow text in the system code page on Windows.
inline std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(platform::win32::Widen(path));
#else
  return std::filesystem::path(path);
#endif
}

class TempFolder {
 public:
#ifdef _WIN32
  // UTF-8 inside, as the program keeps its paths; a fresh random name.
  TempFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, base) == 0) return;
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
      const std::string candidate = platform::JoinPath(platform::win32::Narrow(base), "rbtest" + std::to_string(random()));
      if (CreateDirectoryW(platform::win32::Widen(candidate).c_str(), nullptr)) m_path = candidate;
    }
  }
#else
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rbtestXXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made != nullptr) m_path = made;
  }
#endif
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) {
      // Read-only files and folders made by a test must not block the cleanup.
      for (auto& entry : std::filesystem::recursive_directory_iterator(FsPath(m_path), ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      std::filesystem::remove_all(FsPath(m_path), ignored);
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return platform::JoinPath(m_path, name); }

 private:
  std::string m_path;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(FsPath(path).parent_path());
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

}  // namespace testsupport
