#pragma once
// Failed Win32 calls in the file error record (FileError.h), which keeps the
// C library's error numbers on every system.
#include <string>

#include "platform/win32/WideText.h"

namespace platform::win32 {

// The error number nearest to a Win32 error code (EIO for the rest).
int ErrnoOf(DWORD error);

// Notes a failed call on `path` with GetLastError(), which it leaves as it was.
void NoteLastError(const std::string& path);

}  // namespace platform::win32
