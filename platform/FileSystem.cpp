/*
 * Thin wrappers over POSIX calls that turn the system's result into a bool or a stream. Appending
 * is the one operation with several steps: open, lock with retries, write until done, unlock and
 * close.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {

bool PathExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

bool IsRegularFile(const std::string& path, bool followLink) {
  struct stat status {};
  const int result = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
  return result == 0 && S_ISREG(status.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& source, const std::string& target) {
  return ::rename(source.c_str(), target.c_str()) == 0;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// The pause comes before each try except the first, so 3 attempts wait at most twice; with 0
// attempts nothing is written.
bool AppendToFileLocked(const std::string& path, const char* data, size_t length, const LockRetry& retry) {
  // O_APPEND puts each write at the current end, even when another process extended the file
  // before the lock was obtained.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool locked = false;
  for (int attempt = 0; attempt < retry.attempts && !locked; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(retry.interval);
    locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  size_t written = 0;
  if (locked) {
    // A write may take only part of the bytes, so the loop continues from where it stopped.
    while (written < length) {
      const ssize_t n = ::write(fd, data + written, length - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  // After a failed write, the bytes already written stay in the file.
  return locked && written == length;
}

std::FILE* OpenFileForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

}  // namespace platform
