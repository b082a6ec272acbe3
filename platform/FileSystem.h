#pragma once
// What a path names, and the deletion and renaming of single files. Every
// layer asks here instead of the system; deletions and renames go through the
// fault layer (FileFaults.h), so the tests can make them fail.
#include <string>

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

// Deletes one file (never a folder); false when it could not be deleted.
// (Not DeleteFile: the Windows headers make that name a macro.)
bool RemoveFile(const std::string& path);
// Renames `from` over `to` in one step (same file system); false on failure.
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace platform
