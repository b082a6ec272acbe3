/*
 * Replaces a file by way of a temporary one in the same folder, so that a rename within one file
 * system can put the finished content in place in a single step. CopyFileAtomically does it all in
 * one call. CreateTemporaryBeside and InstallTemporary split it, and the caller fills the
 * temporary file in between. Both ways end in RenameIntoPlace, which flushes, closes and renames.
 * InjectFault stands before most system calls and makes them count as failed when it returns true.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FileFaults.h"

namespace platform {
namespace {

// Owns one POSIX file descriptor.
class FileHandle {
 public:
  explicit FileHandle(int fd) : m_fd(fd) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  // Forgets the descriptor before closing it, so a second call, or the destructor after an
  // explicit Close, does nothing and reports success.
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
    // A signal may interrupt the call before anything is written; that is retried. A write may
    // also take only part of the data, and the loop goes on with the rest.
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
    // Zero bytes read is the end of the file, the only way this loop succeeds.
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // The root keeps its slash: "/a" gives "/", while "/rec/a" gives "/rec".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target (".NAME.XXXXXX"), so that a copy a kill
// leaves behind can be told from a user's own file such as "NAME.backup".
std::string TemporaryPatternFor(const std::string& target) {
  // "/rec/a.tav" gives "/rec/.a.tav.XXXXXX", and a bare "a.tav" gives "./.a.tav.XXXXXX".
  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return FolderOf(target) + "/." + name + ".XXXXXX";
}

// Makes the rename itself durable; a failure here does not undo the rename.
void SyncFolderOf(const std::string& path) {
  if (InjectFault(FileOp::Open)) return;
  FileHandle folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid() && !InjectFault(FileOp::Flush)) ::fsync(folder.get());
}

// Flushes and closes the temporary file that `written` says was filled,
// renames it over the target, and removes it when anything failed.
bool RenameIntoPlace(FileHandle& file, bool written, const std::string& temporary,
                     const std::string& target, const FileCopyOptions& options) {
  // The content must reach the disk before the rename; otherwise a power cut could leave the
  // target's name on an incomplete file.
  bool ok = written && !InjectFault(FileOp::Flush) && ::fsync(file.get()) == 0;
  // Close stands first so that it runs even when an earlier step failed; its own error, too,
  // prevents the rename.
  ok = file.Close() && ok;
  ok = ok && !InjectFault(FileOp::Rename) && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (!InjectFault(FileOp::Delete)) ::unlink(temporary.c_str());
    return false;
  }
  if (options.syncFolder) SyncFolderOf(target);
  return true;
}

}  // namespace

bool CopyFileAtomically(const std::string& source, const std::string& target,
                        const FileCopyOptions& options) {
  FileHandle in(InjectFault(FileOp::Open) ? -1 : ::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return false;
  struct stat status {};
  // Folders, pipes and devices are refused before a temporary file is made.
  if (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;

  std::string temporary = TemporaryPatternFor(target);
  // mkstemp replaces the X characters in place, so from here on the string holds the real name.
  FileHandle out(InjectFault(FileOp::Open) ? -1 : ::mkstemp(temporary.data()));
  if (!out.valid()) return false;
  // A negative mode means that the copy takes the permission bits of the source.
  const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode) : (status.st_mode & 07777);
  // mkstemp creates the file for its owner only, and fchmod, unlike a mode given at creation, is
  // not narrowed by the umask.
  const bool written = ::fchmod(out.get(), mode) == 0 && CopyContent(in.get(), out.get());
  return RenameIntoPlace(out, written, temporary, target, options);
}

bool CreateTemporaryBeside(const std::string& target, int mode, std::string& temporary) {
  std::string pattern = TemporaryPatternFor(target);
  FileHandle file(InjectFault(FileOp::Open) ? -1 : ::mkstemp(pattern.data()));
  if (!file.valid()) return false;
  if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0 || !file.Close()) {
    ::unlink(pattern.c_str());
    return false;
  }
  // Set only on success; the caller then owns an empty, closed file and has to fill and install or
  // delete it.
  temporary = pattern;
  return true;
}

bool InstallTemporary(const std::string& temporary, const std::string& target,
                      const FileCopyOptions& options) {
  // Opened again only to flush it: fsync works on the file, so it also covers what was written
  // through another descriptor.
  FileHandle file(InjectFault(FileOp::Open) ? -1 : ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    // The temporary file is given up here too, so after a failure the caller must not count on it
    // for a second try.
    if (!InjectFault(FileOp::Delete)) ::unlink(temporary.c_str());
    return false;
  }
  return RenameIntoPlace(file, true, temporary, target, options);
}

}  // namespace platform
