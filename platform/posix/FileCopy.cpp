#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FileError.h"
#include "platform/FileFaults.h"
#include "platform/TemporaryName.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    if (InjectFault(FileOp::Write)) return false;
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyContent(int from, int to) {
  std::vector<char> buffer(size_t{64} * 1024);
  for (;;) {
    if (InjectFault(FileOp::Read)) return false;
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file that the copy replaces keeps its own permission bits; a new file
// gets the source's.
mode_t PermissionsOfCopy(const struct stat& source, const std::string& target) {
  struct stat replaced {};
  if (::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) return replaced.st_mode & 07777;
  return source.st_mode & 07777;
}

// Makes the rename itself durable; a failure here does not undo the rename.
void SyncFolderOf(const std::string& path) {
  if (InjectFault(FileOp::Open)) return;
  UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid() && !InjectFault(FileOp::Flush)) (void)::fsync(folder.Get());
}

// Flushes and closes the temporary file that `written` says was filled,
// renames it over the target, and removes it when anything failed.
bool RenameIntoPlace(UniqueFd& file, bool written, const std::string& temporary, const std::string& target,
                     const FileCopyOptions& options) {
  bool ok = written && !InjectFault(FileOp::Flush) && ::fsync(file.Get()) == 0;
  ok = file.Close() && ok;
  ok = ok && !InjectFault(FileOp::Rename) && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    NoteFileError(target);
    // The copy has failed and says so; removing its temporary file is all that is left to try.
    if (!InjectFault(FileOp::Delete)) (void)::unlink(temporary.c_str());
    return false;
  }
  if (options.syncFolder) SyncFolderOf(target);
  return true;
}

}  // namespace

bool CopyFileAtomically(const std::string& source, const std::string& target,
                        const FileCopyOptions& options) {
  // O_NONBLOCK: a FIFO in the source's place must not block the open.
  UniqueFd in(InjectFault(FileOp::Open) ? -1 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!in.Valid()) {
    NoteFileError(source);
    return false;
  }
  struct stat status {};
  if (::fstat(in.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fcntl(in.Get(), F_SETFL, O_RDONLY) != 0) {
    NoteFileError(source);
    return false;
  }

  std::string temporary = TemporaryPatternBeside(target);
  UniqueFd out(InjectFault(FileOp::Open) ? -1 : ::mkstemp(temporary.data()));
  if (!out.Valid()) {
    NoteFileError(target);
    return false;
  }
  const bool written =
      ::fchmod(out.Get(), PermissionsOfCopy(status, target)) == 0 && CopyContent(in.Get(), out.Get());
  return RenameIntoPlace(out, written, temporary, target, options);
}

bool CreateTemporaryBeside(const std::string& target, const std::string& modeOf, std::string& temporary) {
  std::string pattern = TemporaryPatternBeside(target);
  UniqueFd file(InjectFault(FileOp::Open) ? -1 : ::mkstemp(pattern.data()));
  if (!file.Valid()) {
    NoteFileError(target);
    return false;
  }
  struct stat source {};
  const mode_t mode = ::stat(modeOf.c_str(), &source) == 0 ? PermissionsOfCopy(source, target) : 0644;
  if (::fchmod(file.Get(), mode) != 0 || !file.Close()) {
    NoteFileError(target);
    (void)::unlink(pattern.c_str());
    return false;
  }
  temporary = pattern;
  return true;
}

bool InstallTemporary(const std::string& temporary, const std::string& target,
                      const FileCopyOptions& options) {
  UniqueFd file(InjectFault(FileOp::Open) ? -1 : ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    NoteFileError(target);
    if (!InjectFault(FileOp::Delete)) (void)::unlink(temporary.c_str());
    return false;
  }
  return RenameIntoPlace(file, true, temporary, target, options);
}

}  // namespace platform
