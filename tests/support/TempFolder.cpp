// The tests' temporary folder and file helpers.
#include "tests/support/TempFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/PathSeparator.h"
#ifdef _WIN32
#include <random>

#include "platform/win32/WideText.h"
#endif

namespace testsupport {
namespace {

#ifdef _WIN32
// Gives a name back in UTF-8, so what Files returns can be joined to a TempFolder path again with
// operator/.
std::string Utf8Of(const std::filesystem::path& path) { return platform::win32::Narrow(path.wstring()); }

// No mkdtemp on Windows: a random name, made only when nothing has it yet.
std::string MakeFolderNamed(const std::string& prefix) {
  wchar_t base[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, base) == 0) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        platform::JoinPath(platform::win32::Narrow(base), prefix + std::to_string(random()));
    // CreateDirectoryW fails when the name exists, so success alone proves the folder is new and
    // no separate check can race with another test. Other failures go round the loop too, and
    // after 100 tries the result is empty.
    if (CreateDirectoryW(platform::win32::Widen(candidate).c_str(), nullptr)) return candidate;
  }
  return {};
}
#else
std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

std::string MakeFolderNamed(const std::string& prefix) {
  // mkdtemp overwrites the six X in place, so it needs a writable buffer. The string handed to it
  // becomes the folder's real name.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}
#endif

}  // namespace

std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(platform::win32::Widen(path));
#else
  return std::filesystem::path(path);
#endif
}

std::filesystem::path MakeTempFolder(const std::string& prefix) {
  const std::string made = MakeFolderNamed(prefix);
  return made.empty() ? std::filesystem::path() : FsPath(made);
}

TempFolder::TempFolder(const std::string& prefix) : m_path(MakeFolderNamed(prefix)) {}

std::string TempFolder::operator/(const std::string& name) const { return platform::JoinPath(m_path, name); }

TempFolder::~TempFolder() {
  // An empty path means the constructor made no folder, so there is nothing to remove.
  if (m_path.empty()) return;
  std::error_code ignored;
  // Read-only files and folders made by a test must not block the cleanup.
  for (auto& entry : std::filesystem::recursive_directory_iterator(FsPath(m_path), ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FsPath(m_path), ignored);
}

std::vector<std::string> TempFolder::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(m_path)))
    names.push_back(Utf8Of(entry.path().filename()));
  // The directory iterator gives names in no fixed order; sorting lets a test compare the result
  // with a written list.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(FsPath(path).parent_path());
  // Binary mode keeps the text byte for byte; in text mode Windows would write each "\n" as
  // "\r\n". An existing file is replaced, not appended to.
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  std::ostringstream text;
  // With an empty or unopened file nothing is inserted and only the fail state of `text` is set,
  // so str() still gives an empty string.
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

}  // namespace testsupport
