#pragma once
// The few file operations of the camera scan and the run.
#include <string>

// True when the path names a file or a folder.
bool PathExists(const std::string& path);
// Deletes a file (never a folder). False when it could not be deleted.
bool DeleteStoreFile(const std::string& path);
// Copies `source` to `target` through a temporary file beside the target, so
// that the target is either absent or whole. False on failure.
bool CopyStoreFile(const std::string& source, const std::string& target);

