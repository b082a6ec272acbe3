/*
 * Maps Win32 error codes to errno numbers, several codes to one number, and notes the calling
 * thread's last error for a path; that must happen before another Win32 call replaces the error.
 */
#include "platform/win32/SystemError.h"

#include <cerrno>

#include "platform/FileError.h"

namespace platform::win32 {

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

void NoteLastError(const std::string& path) {
  // Read first and put back last, since noting it may itself change the last error.
  const DWORD error = GetLastError();
  NoteFileError(path, ErrnoOf(error));
  SetLastError(error);
}

}  // namespace platform::win32
