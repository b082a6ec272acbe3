#pragma once
// Whole-file steps shared by the atomic writer and the copy: every one asks
// the file fault layer first, as the POSIX ones do.
#include <string>

#include "platform/win32/WideText.h"

namespace platform::win32 {

// Opens an existing regular file for reading; other openers may go on
// reading, writing and renaming it (the recorder keeps writing its files).
// Invalid when missing, a folder or a device.
UniqueHandle OpenRegularFileForReading(const std::string& path);

// Appends the whole of `data`; false on any short or failed write.
bool WriteAll(HANDLE file, const char* data, size_t length);

// Reads up to `size` bytes; -1 on failure, 0 at the end.
long long ReadSome(HANDLE file, char* buffer, size_t size);

// Creates a new, empty file under the temporary name beside `target`
// (TemporaryName.h); `path` receives its name.
UniqueHandle CreateTemporaryFileBeside(const std::string& target, std::string& path);

// Flushes and closes `file` (the temporary at `temporary`) when `written`,
// then renames it over `target`. On any failure the temporary file is removed
// and the target stays as it was.
bool FlushAndRenameOver(UniqueHandle& file, bool written, const std::string& temporary,
                        const std::string& target);

}  // namespace platform::win32
