// Positional file access on POSIX file descriptors.
#include "platform/RandomAccessFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/FileFaults.h"
#include "platform/TemporaryName.h"

namespace platform {
namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Device and inode tell which file it is; length and modification time tell whether it changed.
// Seconds and nanoseconds join into one number: 5 s and 20 ns give 5000000020.
FileStamp StampOfStatus(const struct stat& st) {
  FileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.file = static_cast<uint64_t>(st.st_ino);
  stamp.length = static_cast<int64_t>(st.st_size);
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

// The stamp is taken from the opened descriptor, not from the path, so it describes the very file
// that later reads use, even if the path is renamed meanwhile. It is left untouched on failure. A
// final symbolic link is followed for reading but refused for writing.
bool RandomAccessFile::Open(const std::string& path, Access access, FileStamp& stamp) {
  Close();
  // O_NONBLOCK: a FIFO or device named like a recording must not block the
  // open; it is refused below as no regular file.
  const int flags = (access == Access::Read ? O_RDONLY : O_RDWR | O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK;
  if (InjectFault(FileOp::Open)) return false;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  // Stored before the checks, so that Close() can release the descriptor when one of them fails.
  m_handle = fd;
  struct stat st {};
  // O_NONBLOCK was needed for the open alone and is cleared here. F_SETFL ignores the access mode
  // and creation flags, so passing the rest again changes nothing.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Close();
    return false;
  }
  stamp = StampOfStatus(st);
  return true;
}

// mkostemp fills in the name in place, hence the writable copy with its own terminator. The file
// starts with mode 0600; CopyAccessFrom can then give it another file's mode.
bool RandomAccessFile::CreateTemporaryBeside(const std::string& neighbour, std::string& path) {
  Close();
  const std::string pattern = TemporaryPatternBeside(neighbour);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (InjectFault(FileOp::Open)) return false;
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  m_handle = fd;
  path = name.data();
  return true;
}

// The mask 07777 keeps the permission, set-id and sticky bits and drops the file type. The owner
// is not copied.
bool RandomAccessFile::CopyAccessFrom(const std::string& path) {
  struct stat st {};
  return IsOpen() && ::stat(path.c_str(), &st) == 0 && ::fchmod(Fd(m_handle), st.st_mode & 07777) == 0;
}

void RandomAccessFile::Close() {
  if (IsOpen()) ::close(Fd(m_handle));
  m_handle = -1;
}

bool RandomAccessFile::IsOpen() const { return m_handle >= 0; }

int64_t RandomAccessFile::Length() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(Fd(m_handle), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Returns fewer bytes than asked only at the end of the file: reading 20 bytes at offset 90 of a
// 100-byte file gets 10, then 0, and returns 10. An error gives -1 even if some bytes had already
// arrived. pread leaves the descriptor's file position alone.
int64_t RandomAccessFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  if (!IsOpen() || offset < 0) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Read)) return -1;
    const ssize_t got = ::pread(Fd(m_handle), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// Lets a reader skip the holes of a sparse file. If the system cannot tell, the offset comes back
// unchanged, and the reader just reads from there.
int64_t RandomAccessFile::DataAtOrAfter(int64_t offset) const {
  if (!IsOpen() || offset < 0) return offset;
  const off_t data = ::lseek(Fd(m_handle), static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0) return static_cast<int64_t>(data);
  // ENXIO means no data follows: in an 8192-byte file with only a hole after 5000, asking at 5000
  // gives 8192. An offset at or past the end is returned as it is.
  if (errno != ENXIO) return offset;
  const int64_t length = Length();
  return length > offset ? length : offset;
}

void RandomAccessFile::AdviseWillRead(int64_t offset, int64_t size) const {
  if (!IsOpen() || offset < 0 || size <= 0) return;
  ::posix_fadvise(Fd(m_handle), static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

// On false, part of the buffer may already be in the file.
bool RandomAccessFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  if (!IsOpen() || offset < 0) return false;
  size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Write)) return false;
    const ssize_t put = ::pwrite(Fd(m_handle), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Without this a write that makes no progress would loop forever.
    if (put == 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// A length beyond the present end grows the file, and the added part reads as zeros.
bool RandomAccessFile::Truncate(int64_t length) {
  return IsOpen() && length >= 0 && !InjectFault(FileOp::Truncate) &&
         ::ftruncate(Fd(m_handle), static_cast<off_t>(length)) == 0;
}

bool RandomAccessFile::Flush() {
  return IsOpen() && !InjectFault(FileOp::Flush) && ::fsync(Fd(m_handle)) == 0;
}

int64_t FileLength(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FileStampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = StampOfStatus(st);
  return true;
}

FileStampReader::~FileStampReader() { Forget(); }

void FileStampReader::Forget() {
  if (m_handle >= 0) ::close(Fd(m_handle));
  m_handle = -1;
  m_folder.clear();
}

// Keeps the last folder open, so a run of files in one folder resolves only the file name each
// time: "/a/b.dat" has its cut at 2, giving folder "/a" and name "b.dat". The descriptor stays
// with that folder even if it is renamed, until Forget() or a path in another folder.
bool FileStampReader::StampOf(const std::string& path, FileStamp& stamp) {
  // The folder is the path up to its last separator; a path with no folder
  // part, or one ending in a separator, is asked as it stands.
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos || cut == 0 || cut + 1 == path.size()) return FileStampOf(path, stamp);
  const std::string_view folder(path.data(), cut);
  if (m_handle < 0 || folder != m_folder) {
    Forget();
    const int fd = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileStampOf(path, stamp);
    m_handle = fd;
    // Set together with the handle and only after a successful open, so the name matches the open
    // folder.
    m_folder = folder;
  }
  // No flag: a link is followed, as stat does.
  struct stat st {};
  if (::fstatat(Fd(m_handle), path.c_str() + cut + 1, &st, 0) != 0) return false;
  stamp = StampOfStatus(st);
  return true;
}

}  // namespace platform
