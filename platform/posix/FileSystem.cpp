// What a path names, the deletion and renaming of single files, and the other
// small file steps, on POSIX.
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/FileFaults.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

// With followLink false a symbolic link is described itself, so a dangling link succeeds here but
// fails when followed. On failure errno still holds the reason, which PathIsMissing reads.
bool StatusOf(const std::string& path, bool followLink, struct stat& status) {
  return (followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) == 0;
}

// Sleeps only between tries: 3 attempts wait at most two intervals, and 0 attempts fail without
// trying. LOCK_NB keeps each try from blocking, so the caller's retry settings bound the wait.
bool TakeLock(int fd, const LockRetry& retry) {
  for (int attempt = 0; attempt < retry.attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(retry.interval);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  }
  return false;
}

bool WriteAll(int fd, const char* data, size_t length) {
  size_t written = 0;
  while (written < length) {
    // write may take fewer bytes than asked, so the loop goes on from the first unwritten one. An
    // interrupted call that wrote nothing is simply repeated.
    const ssize_t n = ::write(fd, data + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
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

// Only ENOENT counts as missing. A lookup refused for lack of permission gives false, so a caller
// does not take an unreachable file for an absent one and write a new one over it.
bool PathIsMissing(const std::string& path) {
  struct stat status {};
  return !StatusOf(path, true, status) && errno == ENOENT;
}

std::string ComparablePath(const std::string& path) { return path; }

bool RemoveFile(const std::string& path) {
  return !InjectFault(FileOp::Delete) && ::unlink(path.c_str()) == 0;
}

// An existing target is replaced in one step. The two paths must be on the same file system, as
// rename does not copy.
bool RenameFile(const std::string& from, const std::string& to) {
  return !InjectFault(FileOp::Rename) && std::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool MakePrivateTemporaryFolder(const std::string& prefix, std::string& path) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      (base != nullptr && *base != '\0' ? std::string(base) : std::string("/tmp")) + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; the
  // caller's path is set only once the folder exists.
  if (::mkdtemp(pattern.data()) == nullptr) return false;  // made with mode 0700
  path = pattern;
  return true;
}

bool SetCurrentFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

// O_APPEND puts each write at the current end of the file, and the lock keeps the pieces of one
// record together when WriteAll needs several writes. The lock binds only writers that also take
// it. After a failed write, part of the data may remain in the file.
bool AppendToFileLocked(const std::string& path, const char* data, size_t length, const LockRetry& retry) {
  // The log's own appends: no injected faults.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd.Valid()) return false;
  if (!TakeLock(fd.Get(), retry)) return false;
  const bool written = WriteAll(fd.Get(), data, length);
  ::flock(fd.Get(), LOCK_UN);
  return written;
}

std::FILE* OpenFileForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace platform
