#pragma once
// A named lock that one process at a time can hold and that the system
// releases when the holder ends, however it ends (the single-instance rule).
// On POSIX it is an flock on a file in a lock folder: names beginning with
// "Global\" share one machine-wide folder, other names a folder of the user.
#include <memory>
#include <string>

namespace platform {

inline constexpr const char* kGlobalLockPrefix = "Global\\";

class NamedLock {
 public:
  ~NamedLock();  // releases the lock
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

 private:
  friend std::unique_ptr<NamedLock> CreateNamedLock(const std::string&, bool*);
  explicit NamedLock(int fd) : m_fd(fd) {}
  int m_fd;
};

// Creates and takes the lock. None when another process holds it
// (`alreadyHeld` set) or when it cannot be made.
std::unique_ptr<NamedLock> CreateNamedLock(const std::string& name, bool* alreadyHeld = nullptr);

// The folder that holds the lock files of `name` ($TAV4_LOCK_DIR replaces both folders).
std::string NamedLockFolder(const std::string& name);

// Releases and frees a lock kept as a plain handle (g_hSingleInstanceMutex), and clears it.
void CloseNamedLockHandle(void*& handle);

}  // namespace platform
