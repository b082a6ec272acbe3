#pragma once
// Whole-file locks: a shared one that keeps other writers out while a file is
// read, taken with a bounded number of tries, and an exclusive one on a lock
// file that one holder at a time keeps for as long as it works.
#include <chrono>
#include <string>

namespace platform {

struct LockRetry {
  int attempts = 10;
  std::chrono::milliseconds interval{1000};
};

class WholeFileLock {
 public:
  WholeFileLock() = default;
  ~WholeFileLock() { Release(); }
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;

  // Locks the open file `fd` from offset 0 for its current length, trying up
  // to retry.attempts times, retry.interval apart. False when not obtained.
  bool Acquire(int fd, const LockRetry& retry);
  void Release();

 private:
  int m_fd = -1;
};

enum class LockFileResult {
  Taken,     // held by this object until released
  Busy,      // another holder has it, in this or another process
  ReadOnly,  // the file cannot be made or opened for writing: no lock
  Failed,    // no lock: the path is a link, a folder, a special file, or I/O failed
};

// An exclusive lock on a whole lock file. The system drops it when the holder
// ends however it ends, so a file left behind by a killed holder is free; the
// file itself is never deleted, since another process may be opening it.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock() { Release(); }
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  // Opens `path` (made when missing) and locks it without waiting. When the
  // file can be read but not written, a shared lock still keeps out every
  // holder that could write (Taken), or finds one (Busy).
  LockFileResult Take(const std::string& path);
  void Release();
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace platform
