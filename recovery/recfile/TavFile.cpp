// CTavFile over the platform's positional file access, and the file helpers
// of the recording code (length, existence, replacing rename, deletion).
#include "recovery/recfile/TavFile.h"

#include <algorithm>
#include <vector>

#include "platform/FileSystem.h"

namespace {

// Hands operations on to one platform file object and keeps the path of the open file beside it.
// The Open overloads all end in the one taking a stamp, which closes what was open before, so an
// object can be used again. Reads and writes carry their own offset, and the exact read and the
// zero fill are built on them. The free functions take paths and need no open file.
constexpr size_t kZeroChunk = 65536;

platform::RandomAccessFile::Access AccessOf(CTavFile::Mode mode) {
  return mode == CTavFile::Mode::ReadOnly ? platform::RandomAccessFile::Access::Read
                                          : platform::RandomAccessFile::Access::ReadWrite;
}

}  // namespace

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
  // The path is recorded only after success, so a failed open leaves Path() empty.
  if (!m_file.Open(path, AccessOf(mode), stamp)) return false;
  m_path = path;
  return true;
}

bool CTavFile::CreateUniqueBeside(const std::string& neighbourPath) {
  Close();
  return m_file.CreateTemporaryBeside(neighbourPath, m_path);
}

bool CTavFile::CopyPermissionsFrom(const std::string& path) { return m_file.CopyAccessFrom(path); }

void CTavFile::Close() {
  m_file.Close();
  m_path.clear();
}

int64_t CTavFile::Length() const { return m_file.Length(); }

int64_t CTavFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  return m_file.ReadAt(offset, buffer, size);
}

int64_t CTavFile::SkipHole(int64_t offset) const { return m_file.DataAtOrAfter(offset); }

bool CTavFile::ReadExactly(int64_t offset, void* buffer, size_t size) const {
  // An error gives -1 and a short read less than size, so one comparison catches both.
  return ReadAt(offset, buffer, size) == static_cast<int64_t>(size);
}

void CTavFile::AdviseWillRead(int64_t offset, int64_t size) const { m_file.AdviseWillRead(offset, size); }

bool CTavFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  return m_file.WriteAt(offset, buffer, size);
}

bool CTavFile::WriteZeros(int64_t offset, int64_t count) {
  // Has to come before the cast below, where a negative count would turn into a huge vector size.
  if (count < 0) return false;
  // One block serves every piece: 150000 zeros go out as 65536, 65536 and 18928 bytes, and a count
  // of 0 writes nothing.
  const std::vector<char> zeros(static_cast<size_t>(std::min<int64_t>(count, kZeroChunk)), 0);
  while (count > 0) {
    const size_t piece = static_cast<size_t>(std::min<int64_t>(count, kZeroChunk));
    if (!WriteAt(offset, zeros.data(), piece)) return false;
    offset += static_cast<int64_t>(piece);
    count -= static_cast<int64_t>(piece);
  }
  return true;
}

bool CTavFile::Truncate(int64_t length) { return m_file.Truncate(length); }

bool CTavFile::Flush() { return m_file.Flush(); }

int64_t TavFileLength(const std::string& path) { return platform::FileLength(path); }

bool TavFileStampOf(const std::string& path, TavFileStamp& stamp) {
  return platform::FileStampOf(path, stamp);
}

bool TavPathExists(const std::string& path) { return platform::PathExists(path); }

bool TavReplaceFile(const std::string& from, const std::string& to) { return platform::RenameFile(from, to); }

bool TavDeleteFile(const std::string& path) { return platform::RemoveFile(path); }
