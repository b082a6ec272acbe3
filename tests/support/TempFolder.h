#pragma once
// The tests' temporary folder: a fresh folder below the system's temporary
// folder (mode 0700), removed with all its contents when the test ends;
// small file helpers for tests.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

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
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // Every name in the folder, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string m_path;
};

// A fresh folder (mode 0700) named `prefix` and six random characters, left
// for the caller to remove; empty when it could not be made.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Writes `text` to `path`, making its folders first.
void WriteFile(const std::string& path, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

}  // namespace testsupport
