#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

namespace platform {
namespace {

// Open-file-description locks: they also exclude other openers inside this
// process, and closing another descriptor of the file does not drop them.
bool SetLock(int fd, short type, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool WholeFileLock::Acquire(int fd, const LockRetry& retry) {
  Release();
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) return false;
  for (int attempt = 0; attempt < retry.attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(retry.interval);
    if (SetLock(fd, F_RDLCK, status.st_size)) {
      m_fd = fd;
      return true;
    }
  }
  return false;
}

void WholeFileLock::Release() {
  if (m_fd < 0) return;
  SetLock(m_fd, F_UNLCK, 0);
  m_fd = -1;
}

}  // namespace platform
