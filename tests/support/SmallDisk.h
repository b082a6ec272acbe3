#pragma once
// A small disk for tests: a private mount namespace in which a tmpfs can be
// mounted for this test program and its children only, and a filler that
// takes the free space of a file system but a given number of bytes.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// False without the privilege (CAP_SYS_ADMIN). Entered once per process.
inline bool EnterPrivateMounts() {
  static const bool entered =
      ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// Takes all free space of the file system at `folder` except `leave` bytes
// (into the file "filler" there).
inline bool FillDisk(const std::string& folder, long long leave) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return false;
  const long long free = static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
  if (free <= leave) return true;
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool filled = ::posix_fallocate(fd, 0, free - leave) == 0;
  ::close(fd);
  return filled;
}

}  // namespace testsupport
