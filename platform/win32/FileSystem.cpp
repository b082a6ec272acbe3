// What a path names, the deletion and renaming of single files, and the other
// small file steps, on Windows.
#include "platform/FileSystem.h"

#include <cwchar>
#include <random>
#include <thread>

#include "platform/FileFaults.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// The attributes of what `path` leads to: a link (a reparse point) followed
// to its target when `followLink`, whose own attributes then decide.
bool AttributesOf(const std::string& path, bool followLink, DWORD& attributes) {
  const std::wstring wide = win32::Widen(path);
  attributes = GetFileAttributesW(wide.c_str());
  // A failure returns at once, so the system's last error is still there for PathIsMissing to
  // read.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!followLink || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // Access 0 asks for the attributes alone. Without FILE_FLAG_OPEN_REPARSE_POINT the system
  // follows the link, and a folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS. A link
  // whose target is gone fails here.
  win32::UniqueHandle target(CreateFileW(wide.c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!target.valid() || !GetFileInformationByHandle(target.get(), &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

// A link looked at without following keeps its reparse bit and is refused, even when it leads to a
// plain file.
bool IsRegular(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) ==
         0;
}

}  // namespace

// False also when the attributes can't be read, so it is no proof that the path is free;
// PathIsMissing tells the two apart.
bool PathExists(const std::string& path) {
  DWORD attributes = 0;
  return AttributesOf(path, true, attributes);
}

// Looks at the entry itself, so a link with a lost target still counts, while PathExists gives
// false for it.
bool EntryExists(const std::string& path) {
  DWORD attributes = 0;
  return AttributesOf(path, false, attributes);
}

bool IsRegularFile(const std::string& path) {
  DWORD attributes = 0;
  return AttributesOf(path, true, attributes) && IsRegular(attributes);
}

bool IsRegularEntry(const std::string& path) {
  DWORD attributes = 0;
  return AttributesOf(path, false, attributes) && IsRegular(attributes);
}

bool IsFolder(const std::string& path) {
  DWORD attributes = 0;
  return AttributesOf(path, true, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Only the two "not found" errors count as missing. On access denied, for example, both this and
// PathExists return false.
bool PathIsMissing(const std::string& path) {
  DWORD attributes = 0;
  if (AttributesOf(path, true, attributes)) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string ComparablePath(const std::string& path) {
  std::wstring wide = win32::Widen(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.empty()) return {};
  // The file systems compare names by their invariant upper case (one UTF-16
  // unit for one). Should the mapping fail, the separators at least are the same.
  std::wstring upper(wide.size(), L'\0');
  const int length = static_cast<int>(wide.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length,
                    nullptr, nullptr, 0) == length)
    wide = upper;
  return win32::Narrow(wide);
}

// The fault layer is asked first, so an injected fault leaves the file untouched.
bool RemoveFile(const std::string& path) {
  return !InjectFault(FileOp::Delete) && DeleteFileW(win32::Widen(path).c_str()) != 0;
}

// Replaces an existing `to` and returns only once the move has reached the disk. Copying is not
// allowed as a fallback, so a file can't be moved to another volume.
bool RenameFile(const std::string& from, const std::string& to) {
  return !InjectFault(FileOp::Rename) && MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Makes only the last folder of the path; a missing parent gives false. A folder that is already
// there counts as success.
bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(win32::Widen(path).c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(win32::Widen(path).c_str()) != 0; }

// The folder takes the access rules of the user's temporary folder, which
// is the user's own.
bool MakePrivateTemporaryFolder(const std::string& prefix, std::string& path) {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // When the buffer is too small the call returns the size it needs, so a length above MAX_PATH
  // means `base` holds no path.
  if (length == 0 || length > MAX_PATH) return false;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t unique[16] = {};
    swprintf(unique, 16, L"%08x", static_cast<unsigned>(random()));
    const std::wstring candidate = std::wstring(base) + win32::Widen(prefix) + unique;
    // Creating is also the test for a free name, so a folder that already exists is never handed
    // out as new.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path = win32::Narrow(candidate);
      return true;
    }
    // Only a taken name is worth another random number; other errors would come back on each
    // attempt.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool SetCurrentFolder(const std::string& folder) {
  return !folder.empty() && SetCurrentDirectoryW(win32::Widen(folder).c_str()) != 0;
}

// False with nothing written when the lock isn't won within `retry.attempts`. A write that fails
// later may leave part of `data` in the file.
bool AppendToFileLocked(const std::string& path, const char* data, size_t length, const LockRetry& retry) {
  // Appending only: every write goes to the end, whoever else appends.
  win32::UniqueHandle file(CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  OVERLAPPED whole{};
  bool locked = false;
  // The pause comes before each attempt but the first: 3 attempts wait at most twice.
  for (int attempt = 0; attempt < retry.attempts && !locked; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(retry.interval);
    locked = LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                        MAXDWORD, &whole) != 0;
  }
  if (!locked) return false;
  // The log's own appends: no injected faults, as on POSIX.
  bool written = true;
  while (written && length > 0) {
    // WriteFile counts in a DWORD, so longer data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5.
    DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length), done = 0;
    // A write that succeeds with 0 bytes counts as failed; otherwise the loop might never end.
    written = WriteFile(file.get(), data, chunk, &done, nullptr) != 0 && done > 0;
    data += done;
    length -= done;
  }
  UnlockFileEx(file.get(), 0, MAXDWORD, MAXDWORD, &whole);
  return written;
}

// _wfopen shares the file for reading and writing with other openers.
std::FILE* OpenFileForReading(const std::string& path) { return _wfopen(win32::Widen(path).c_str(), L"rb"); }

}  // namespace platform
