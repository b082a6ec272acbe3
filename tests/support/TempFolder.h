#pragma once
// The tests' temporary folder: a fresh folder below the system's temporary
// folder (mode 0700 on POSIX), removed with all its contents when the test
// ends; small file helpers for tests. Paths are UTF-8, as the program keeps
// them, on Windows too.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A path of the program's own (UTF-8) for std::filesystem and the streams,
// which take a narrow text in the system code page on Windows.
std::filesystem::path FsPath(const std::string& path);

class TempFolder {
 public:
  // `prefix` starts the folder's name, so a folder left by a crashed test
  // tells which test made it.
  explicit TempFolder(const std::string& prefix = "rbtest");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const;
  // Every name in the folder, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string m_path;
};

// A fresh folder (mode 0700 on POSIX) named `prefix` and six random characters, left
// for the caller to remove; empty when it could not be made.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Writes `text` to `path`, making its folders first.
void WriteFile(const std::string& path, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

}  // namespace testsupport
