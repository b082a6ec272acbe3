#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Opens a lock file without following a link and without blocking on a FIFO;
// anything but a regular file is refused.
int OpenLockFile(const std::string& path, int access) {
  const int flags = access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (access == O_RDWR ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool IsWriteRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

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

LockFileResult ExclusiveFileLock::Take(const std::string& path) {
  Release();
  short type = F_WRLCK;
  int fd = OpenLockFile(path, O_RDWR);
  if (fd < 0 && IsWriteRefusal(errno)) {
    type = F_RDLCK;
    fd = OpenLockFile(path, O_RDONLY);
    if (fd < 0) {
      return errno == ENOENT || IsWriteRefusal(errno) ? LockFileResult::ReadOnly : LockFileResult::Failed;
    }
  }
  if (fd < 0) return LockFileResult::Failed;
  if (!SetLock(fd, type, 0)) {  // length 0: the whole file, however long
    const int error = errno;
    ::close(fd);
    return error == EAGAIN || error == EACCES ? LockFileResult::Busy : LockFileResult::Failed;
  }
  m_fd = fd;
  return LockFileResult::Taken;
}

void ExclusiveFileLock::Release() {
  if (m_fd < 0) return;
  ::close(m_fd);  // closing the only descriptor of the description drops the lock
  m_fd = -1;
}

}  // namespace platform
