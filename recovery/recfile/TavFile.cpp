// CTavFile on POSIX file descriptors, and the file helpers of the recording
// code (length, existence, replacing rename, deletion).
#include "recovery/recfile/TavFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryName.h"

namespace {

using platform::FileOp;
using platform::InjectFault;

constexpr size_t kZeroChunk = 65536;

TavFileStamp StampOf(const struct stat& st) {
  TavFileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.file = static_cast<uint64_t>(st.st_ino);
  stamp.length = static_cast<int64_t>(st.st_size);
#ifdef _WIN32
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtime) * 1000000000;
#else
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
  return stamp;
}

}  // namespace

CTavFile::~CTavFile() { Close(); }

CTavFile::CTavFile(CTavFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
  other.m_fd = -1;
}

CTavFile& CTavFile::operator=(CTavFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    other.m_fd = -1;
  }
  return *this;
}

bool CTavFile::Open(const std::string& path, Mode mode) {
  int64_t length = 0;
  return Open(path, mode, length);
}

bool CTavFile::Open(const std::string& path, Mode mode, int64_t& length) {
  TavFileStamp stamp;
  if (!Open(path, mode, stamp)) return false;
  length = stamp.length;
  return true;
}

bool CTavFile::Open(const std::string& path, Mode mode, TavFileStamp& stamp) {
  Close();
  // O_NONBLOCK: a FIFO or device named like a recording must not block the
  // open; it is refused below as no regular file. A file opened for writing
  // is never reached through a symbolic link, which could lead out of the store.
  const int flags = (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR | O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK;
  if (InjectFault(FileOp::Open)) return false;
  m_fd = ::open(path.c_str(), flags);
  if (m_fd < 0) return false;
  struct stat st {};
  if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Close();
    return false;
  }
  m_path = path;
  stamp = StampOf(st);
  return true;
}

bool CTavFile::CreateUniqueBeside(const std::string& neighbourPath) {
  Close();
  std::string pattern = platform::TemporaryPatternBeside(neighbourPath);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (InjectFault(FileOp::Open)) return false;
  m_fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (m_fd < 0) return false;
  m_path = name.data();
  return true;
}

bool CTavFile::CopyPermissionsFrom(const std::string& path) {
  struct stat st {};
  return m_fd >= 0 && ::stat(path.c_str(), &st) == 0 && ::fchmod(m_fd, st.st_mode & 07777) == 0;
}

void CTavFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

int64_t CTavFile::Length() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t CTavFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  if (m_fd < 0 || offset < 0) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Read)) return -1;
    const ssize_t got = ::pread(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t CTavFile::SkipHole(int64_t offset) const {
  if (m_fd < 0 || offset < 0) return offset;
  const off_t data = ::lseek(m_fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0) return static_cast<int64_t>(data);
  if (errno != ENXIO) return offset;
  const int64_t length = Length();
  return length > offset ? length : offset;
}

bool CTavFile::ReadExactly(int64_t offset, void* buffer, size_t size) const {
  return ReadAt(offset, buffer, size) == static_cast<int64_t>(size);
}

void CTavFile::AdviseWillRead(int64_t offset, int64_t size) const {
  if (m_fd < 0 || offset < 0 || size <= 0) return;
  ::posix_fadvise(m_fd, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

bool CTavFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  if (m_fd < 0 || offset < 0) return false;
  size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Write)) return false;
    const ssize_t put = ::pwrite(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool CTavFile::WriteZeros(int64_t offset, int64_t count) {
  if (count < 0) return false;
  const std::vector<char> zeros(static_cast<size_t>(std::min<int64_t>(count, kZeroChunk)), 0);
  while (count > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count, kZeroChunk));
    if (!WriteAt(offset, zeros.data(), piece)) return false;
    offset += static_cast<int64_t>(piece);
    count -= static_cast<int64_t>(piece);
  }
  return true;
}

bool CTavFile::Truncate(int64_t length) {
  return m_fd >= 0 && length >= 0 && !InjectFault(FileOp::Truncate) &&
         ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

bool CTavFile::Flush() { return m_fd >= 0 && !InjectFault(FileOp::Flush) && ::fsync(m_fd) == 0; }

int64_t TavFileLength(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool TavFileStampOf(const std::string& path, TavFileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = StampOf(st);
  return true;
}

bool TavPathExists(const std::string& path) { return platform::PathExists(path); }

bool TavReplaceFile(const std::string& from, const std::string& to) { return platform::RenameFile(from, to); }

bool TavDeleteFile(const std::string& path) { return platform::RemoveFile(path); }
