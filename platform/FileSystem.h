#pragma once
// Small file system steps of the plain logic that the other services do not
// cover: whether a path exists, making one folder, and appending to a file
// that other processes append to as well.
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/FileLock.h"

namespace platform {

// True when anything is at `path`; a link is not followed.
bool PathExists(const std::string& path);

// True when `path` is a regular file; with `followLink` false a link to
// one is not.
bool IsRegularFile(const std::string& path, bool followLink = true);

// Removes the file at `path` (a link itself, not its target).
bool RemoveFile(const std::string& path);

// Renames `source` to `target`, replacing a file already there.
bool RenameFile(const std::string& source, const std::string& target);

// Makes the one folder `path` (its parent must exist). True when it was made
// or when something of that name is already there: the step that uses the
// folder finds out whether it is one.
bool MakeFolder(const std::string& path);

// Appends `length` bytes to the file at `path` (made when missing) under an
// exclusive whole-file lock taken with `retry`, the share rule between the
// processes that write the file. False when the file could not be opened or
// locked, or the bytes were not all written.
bool AppendToFileLocked(const std::string& path, const char* data, size_t length, const LockRetry& retry);

// Opens the file at `path` for reading bytes as they are (no line-end
// translation); other processes may go on writing it. nullptr (errno set)
// when it cannot be opened.
std::FILE* OpenFileForReading(const std::string& path);

}  // namespace platform
