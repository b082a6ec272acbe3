/*
 * Reads whole files and replaces them so that other programs see either the old or the new
 * contents. A replacement is written to a temporary file beside the target, flushed, closed and
 * renamed over it, in that order; then the folder is flushed. InjectFault can make single steps
 * fail.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/FileFaults.h"
#include "platform/TemporaryName.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

bool WriteAll(int fd, const std::string& contents) {
  size_t written = 0;
  while (written < contents.size()) {
    if (InjectFault(FileOp::Write)) return false;
    // write may take only part of the data, so the loop goes on from what was written; an
    // interrupted call is repeated.
    ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// "a.ini" gives "." and "/a.ini" gives "/", so the result can always be opened as a folder.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable; failures only weaken durability.
void SyncFolder(const std::string& folder) {
  if (InjectFault(FileOp::Open)) return;
  UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0 && !InjectFault(FileOp::Flush)) (void)fsync(dir.Get());
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  // O_NONBLOCK: a FIFO in the file's place must not block the open; only a
  // regular file is read.
  UniqueFd file(InjectFault(FileOp::Open) ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return false;
  struct stat status {};
  // F_SETFL clears O_NONBLOCK again once the file is known to be regular.
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(file.Get(), F_SETFL, O_RDONLY) != 0)
    return false;
  std::vector<char> chunk(size_t{64} * 1024);
  for (;;) {
    if (InjectFault(FileOp::Read)) return false;
    ssize_t n = read(file.Get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    // On a read error `contents` may hold the part read so far.
    if (n < 0) return false;
    if (n == 0) return true;
    contents.append(chunk.data(), static_cast<size_t>(n));
  }
}

bool ReplaceFileAtomically(const std::string& linkOrPath, const std::string& contents, unsigned newFileMode) {
  // A file reached through a symbolic link is replaced where it lies, and the link stays.
  std::string path = linkOrPath;
  // realpath fails when the file does not exist yet; the path is then used as given.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(linkOrPath.c_str(), nullptr),
                                                             &std::free);
  if (resolved) path = resolved.get();
  std::string tempPath = TemporaryPatternBeside(path);
  std::vector<char> pattern(tempPath.begin(), tempPath.end());
  pattern.push_back('\0');
  // mkostemp writes the chosen name into the buffer, hence the writable, null-terminated copy.
  // Lying in the target's folder lets rename work without crossing file systems.
  UniqueFd temp(InjectFault(FileOp::Open) ? -1 : mkostemp(pattern.data(), O_CLOEXEC));
  if (temp.Get() < 0) return false;
  tempPath.assign(pattern.data());

  struct stat original {};
  mode_t mode = static_cast<mode_t>(newFileMode);
  // An existing file's permission bits are kept; `newFileMode` counts only for a new file. fchmod
  // is needed because mkostemp creates the file for its owner alone.
  if (stat(path.c_str(), &original) == 0) mode = original.st_mode & 07777;
  bool ok = fchmod(temp.Get(), mode) == 0 && WriteAll(temp.Get(), contents) && !InjectFault(FileOp::Flush) &&
            fsync(temp.Get()) == 0;
  // Close comes first in the expression so that it runs even after a failure, and its own error
  // counts too.
  ok = temp.Close() && ok;
  if (ok && !InjectFault(FileOp::Rename) && rename(tempPath.c_str(), path.c_str()) == 0) {
    SyncFolder(FolderOf(path));
    return true;
  }
  // The write has failed and says so; removing its temporary file is all that is left to try.
  if (!InjectFault(FileOp::Delete)) (void)unlink(tempPath.c_str());
  return false;
}

bool IsExistingReadOnlyFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  // Checks the mode bits as well, since access lets root write regardless of them. A missing file
  // is not read-only.
  return (status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

}  // namespace platform
