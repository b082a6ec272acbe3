// What a path names, and the deletion and renaming of single files, on POSIX.
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/FileFaults.h"

namespace platform {
namespace {

bool StatusOf(const std::string& path, bool followLink, struct stat& status) {
  return (followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) == 0;
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat status {};
  return StatusOf(path, true, status);
}

bool EntryExists(const std::string& path) {
  struct stat status {};
  return StatusOf(path, false, status);
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return StatusOf(path, true, status) && S_ISREG(status.st_mode);
}

bool IsRegularEntry(const std::string& path) {
  struct stat status {};
  return StatusOf(path, false, status) && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return StatusOf(path, true, status) && S_ISDIR(status.st_mode);
}

bool RemoveFile(const std::string& path) {
  return !InjectFault(FileOp::Delete) && ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return !InjectFault(FileOp::Rename) && std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
