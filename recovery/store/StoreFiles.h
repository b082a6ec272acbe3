#pragma once
// The few file operations of the camera scan and the run.
#include <string>

// True when the path names anything: a file, a folder, a special file or a
// symbolic link (even one that leads nowhere), which nothing may replace.
bool PathExists(const std::string& path);
// True when the path names a regular file itself, not through a link.
bool IsRegularStoreFile(const std::string& path);
// Deletes a file (never a folder). False when it could not be deleted.
bool DeleteStoreFile(const std::string& path);
// Renames `source` to `target` in the same folder. False on failure.
bool MoveStoreFile(const std::string& source, const std::string& target);
// Copies `source` to `target` through a temporary file beside the target, so
// that the target is either absent or whole. False on failure.
bool CopyStoreFile(const std::string& source, const std::string& target);
