#pragma once
// A whole-file lock that keeps other writers out while a file is read, taken
// with a bounded number of tries.
#include <chrono>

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

}  // namespace platform
