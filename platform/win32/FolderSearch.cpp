#include "platform/FolderSearch.h"

#include "platform/FolderSearchRules.h"
#include "platform/PathSeparator.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Ends a FindFirstFileExW search on every path out of a scope.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : m_handle(handle) {}
  ~FindHandle() {
    if (m_handle != INVALID_HANDLE_VALUE) FindClose(m_handle);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

EntryType TypeOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryType::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryType::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryType::Special;
  return EntryType::RegularFile;
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

// The system lists every name ("*"); our own wildcard rules then choose, so
// both systems match exactly the same names (no 8.3 short-name matches).
bool SearchFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& entries,
                  FolderLink link) {
  entries.clear();
  if (detail::IsMadeUnreadable(folder)) return false;
  const std::string searched = folder.empty() ? std::string(".") : folder;
  if (link == FolderLink::Refuse && IsReparsePoint(searched)) return false;
  WIN32_FIND_DATAW data{};
  FindHandle search(FindFirstFileExW(win32::Widen(JoinPath(searched, "*")).c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (search.get() == INVALID_HANDLE_VALUE) {
    win32::NoteLastError(folder);
    return false;
  }
  std::vector<FolderEntry> found;
  do {
    std::string name = win32::Narrow(data.cFileName);
    if (!MatchesWildcard(name, pattern)) continue;
    const EntryType type = TypeOfAttributes(data.dwFileAttributes);
    found.push_back({std::move(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, type});
  } while (FindNextFileW(search.get(), &data));
  // A listing cut short by an error is no listing: its missing names would
  // look like files that are gone.
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    win32::NoteLastError(folder);
    return false;
  }
  detail::SortFolderEntries(found);
  entries = std::move(found);
  return true;
}

}  // namespace platform
