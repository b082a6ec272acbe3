#include "recovery/store/StoreFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileCopy.h"
#include "platform/FileFaults.h"

namespace {

using platform::FileOp;
using platform::InjectFault;

}  // namespace

bool PathExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

bool IsRegularStoreFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool DeleteStoreFile(const std::string& path) { return !InjectFault(FileOp::Delete) && ::unlink(path.c_str()) == 0; }

bool MoveStoreFile(const std::string& source, const std::string& target) {
  return !InjectFault(FileOp::Rename) && ::rename(source.c_str(), target.c_str()) == 0;
}

bool CopyStoreFile(const std::string& source, const std::string& target) {
  return platform::CopyFileAtomically(source, target);
}
