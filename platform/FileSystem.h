#pragma once
// What a path names, the deletion and renaming of single files, and the few
// other file steps of the plain logic that the other services do not cover:
// making and removing one folder, the current folder, appending to a file that other processes append to as
// well, reading a file's bytes as they are. Every layer asks here instead of
// the system; deletions and renames go through the fault layer
// (FileFaults.h), so the tests can make them fail.
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/FileLock.h"

namespace platform {

// Something exists at `path`, a link counted by what it leads to.
bool PathExists(const std::string& path);
// Something exists at `path` itself: a file, a folder, a special file or a
// symbolic link, even one that leads nowhere.
bool EntryExists(const std::string& path);
// `path` leads to a regular file (links followed).
bool IsRegularFile(const std::string& path);
// `path` is a regular file itself, not a link to one.
bool IsRegularEntry(const std::string& path);
// `path` leads to a folder (links followed).
bool IsFolder(const std::string& path);
// The system says that nothing of that name exists (links followed), rather
// than merely that it could not look.
bool PathIsMissing(const std::string& path);

// `path` spelt as the system compares paths, so that two spellings of one
// folder compare equal: on Windows, whose file systems take both separators
// and ignore letter case, with backslashes only and upper-case letters;
// unchanged on POSIX.
std::string ComparablePath(const std::string& path);

// Deletes one file (never a folder); false when it could not be deleted.
// (Not DeleteFile: the Windows headers make that name a macro.)
bool RemoveFile(const std::string& path);
// Renames `from` over `to` in one step (same file system); false on failure.
bool RenameFile(const std::string& from, const std::string& to);

// Makes the one folder `path` (its parent must exist). True when it was made
// or when something of that name is already there: the step that uses the
// folder finds out whether it is one.
bool MakeFolder(const std::string& path);
// Removes the one folder `path` when it is empty; false when it is not
// empty, not a folder, or could not be removed.
bool RemoveEmptyFolder(const std::string& path);

// Makes a new folder, readable by this user alone where the system has such
// rights, in the system's folder for temporary files, named `prefix`
// followed by a unique part; `path` receives its path. False when none
// could be made.
bool MakePrivateTemporaryFolder(const std::string& prefix, std::string& path);

// Makes `folder` the process's current folder; false when it cannot be.
bool SetCurrentFolder(const std::string& folder);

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
