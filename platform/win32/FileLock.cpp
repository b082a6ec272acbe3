#include "platform/FileLock.h"

#include <io.h>

#include <thread>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Windows locks are mandatory and must be released over the range they were
// taken on: every lock here spans the whole possible length of the file, so
// it also covers what is appended while it is held.
constexpr DWORD kWholeLow = MAXDWORD;
constexpr DWORD kWholeHigh = MAXDWORD;

bool LockWhole(HANDLE file, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow, kWholeHigh, &at) != 0;
}

void UnlockWhole(HANDLE file) {
  OVERLAPPED at{};
  UnlockFileEx(file, 0, kWholeLow, kWholeHigh, &at);
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Opens a lock file without following a link; anything but a regular file is
// refused (the handle is then closed and invalid).
win32::UniqueHandle OpenLockFile(const std::string& path, DWORD access, DWORD disposition) {
  win32::UniqueHandle file(
      CreateFileW(win32::Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    file.Close();
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  return file;
}

// A folder or a link in the lock file's place; the system would only call
// it access denied.
bool IsFolderOrLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

bool IsWriteRefusal(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || error == ERROR_SHARING_VIOLATION;
}

}  // namespace

bool WholeFileLock::Acquire(int fd, const LockRetry& retry) {
  Release();
  if (fd < 0) return false;
  HANDLE file = HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE) return false;
  for (int attempt = 0; attempt < retry.attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(retry.interval);
    if (LockWhole(file, 0)) {  // shared
      m_fd = fd;
      return true;
    }
  }
  return false;
}

void WholeFileLock::Release() {
  if (m_fd < 0) return;
  UnlockWhole(HandleOf(m_fd));
  m_fd = -1;
}

LockFileResult ExclusiveFileLock::Take(const std::string& path) {
  Release();
  if (IsFolderOrLink(path)) return LockFileResult::Failed;
  DWORD mode = LOCKFILE_EXCLUSIVE_LOCK;
  win32::UniqueHandle file = OpenLockFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (!file.valid() && IsWriteRefusal(GetLastError())) {
    mode = 0;
    file = OpenLockFile(path, GENERIC_READ, OPEN_EXISTING);
    if (!file.valid()) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || IsWriteRefusal(error) ? LockFileResult::ReadOnly
                                                                    : LockFileResult::Failed;
    }
  }
  if (!file.valid()) return LockFileResult::Failed;
  if (!LockWhole(file.get(), mode)) {
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockFileResult::Busy : LockFileResult::Failed;
  }
  // The descriptor owns the handle from here; closing it drops the lock.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), 0);
  if (fd < 0) return LockFileResult::Failed;
  file.release();
  m_fd = fd;
  return LockFileResult::Taken;
}

void ExclusiveFileLock::Release() {
  if (m_fd < 0) return;
  _close(m_fd);
  m_fd = -1;
}

}  // namespace platform
