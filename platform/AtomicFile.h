#pragma once
// Replacing a whole file so that readers see either the old or the new
// contents, never a half-written file.
#include <string>

namespace platform {

// Reads a whole regular file into `contents`. False when it cannot be opened
// or read, or is no regular file (a FIFO is refused without blocking).
bool ReadWholeFile(const std::string& path, std::string& contents);

// Writes `contents` to a temporary file in the same folder, flushes it to the
// disk and renames it over `path`. An existing file keeps its permission bits;
// a new one gets `newFileMode`; a symbolic link is followed and kept. False
// (and `path` untouched) on any failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents, unsigned newFileMode = 0644);

// True when the file exists and may not be written: no write permission for
// the caller, or no write bit at all (the read-only attribute, which binds
// even a privileged user).
bool IsExistingReadOnlyFile(const std::string& path);

}  // namespace platform
