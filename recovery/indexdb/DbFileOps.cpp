#include "recovery/indexdb/DbFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/FileFaults.h"

namespace idxdb {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using platform::InjectFault;

// Closes a POSIX descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  bool Close() {
    if (m_fd < 0) return true;
    int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0;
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

bool CopyContents(int source, int target) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    if (InjectFault(FileOp::Read)) return false;
    ssize_t n = ::read(source, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

// Makes the rename itself durable; a failure here does not undo the rename.
void SyncFolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (InjectFault(FileOp::Open)) return;
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.valid() && !InjectFault(FileOp::Flush)) ::fsync(dir.get());
}

}  // namespace

bool CDbFileOps::Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool CDbFileOps::ReplaceWithCopy(const std::string& from, const std::string& to) {
  FileDescriptor source(InjectFault(FileOp::Open) ? -1 : ::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return false;
  struct stat info {};
  if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  std::string temp = to + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  FileDescriptor target(InjectFault(FileOp::Open) ? -1 : ::mkstemp(name.data()));
  if (!target.valid()) return false;
  const std::string tempPath(name.data());

  bool ok = ::fchmod(target.get(), 0644) == 0 && CopyContents(source.get(), target.get()) &&
            !InjectFault(FileOp::Flush) && ::fsync(target.get()) == 0;
  ok = target.Close() && ok;
  if (ok) ok = !InjectFault(FileOp::Rename) && ::rename(tempPath.c_str(), to.c_str()) == 0;
  if (!ok) {
    if (!InjectFault(FileOp::Delete)) ::unlink(tempPath.c_str());
    return false;
  }
  SyncFolderOf(fs::path(to));
  return true;
}

bool CDbFileOps::Remove(const std::string& path) {
  if (InjectFault(FileOp::Delete)) return false;
  std::error_code ec;
  fs::remove(fs::path(path), ec);
  return !ec;
}

bool CDbFileOps::MakeWritable(const std::string& path) {
  std::error_code ec;
  fs::permissions(fs::path(path), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace, ec);
  return !ec;
}

CDbFileOps& CDbFileOps::Default() {
  static CDbFileOps ops;
  return ops;
}

}  // namespace idxdb
