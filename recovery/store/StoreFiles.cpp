#include "recovery/store/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/FileFaults.h"

namespace {

using platform::FileOp;
using platform::InjectFault;

// Owns one POSIX file descriptor.
class FileHandle {
 public:
  explicit FileHandle(int fd) : m_fd(fd) {}
  ~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return m_fd; }
  bool Close() {
    int fd = m_fd;
    m_fd = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int m_fd;
};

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
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    if (InjectFault(FileOp::Read)) return false;
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

}  // namespace

bool PathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool DeleteStoreFile(const std::string& path) { return !InjectFault(FileOp::Delete) && ::unlink(path.c_str()) == 0; }

bool CopyStoreFile(const std::string& source, const std::string& target) {
  FileHandle in(InjectFault(FileOp::Open) ? -1 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat status {};
  if (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;

  std::string temporary = target + ".copy.XXXXXX";
  FileHandle out(InjectFault(FileOp::Open) ? -1 : ::mkstemp(temporary.data()));
  if (out.get() < 0) return false;
  bool ok = CopyContent(in.get(), out.get()) && !InjectFault(FileOp::Flush) && ::fsync(out.get()) == 0;
  ok = out.Close() && ok;
  ok = ok && !InjectFault(FileOp::Rename) && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok && !InjectFault(FileOp::Delete)) ::unlink(temporary.c_str());
  return ok;
}
