// Positional file access on Win32 handles. Recording files are opened with
// every share mode, so the recorder can go on writing, renaming and deleting
// its files while a run reads them. A failed step leaves errno set to the
// number nearest to the Win32 error.
#include "platform/RandomAccessFile.h"

#include <cerrno>

#include "platform/FileFaults.h"
#include "platform/win32/FileIo.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kLargestPiece = size_t{1} << 30;

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// errno for the caller's error note; GetLastError() stays as it was.
bool FailWithLastError() {
  const DWORD error = GetLastError();
  errno = win32::ErrnoOf(error);
  SetLastError(error);
  return false;
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// A regular file on a disk: no folder, device, pipe or (when `refuseLink`)
// link of any kind.
bool IsRegularDiskFile(HANDLE file, bool refuseLink) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  return !refuseLink || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// 100-nanosecond intervals since 1601, as the system counts file times.
int64_t NanosecondsOf(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks) * 100;
}

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.length = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  stamp.modifiedNs = NanosecondsOf(info.ftLastWriteTime);
  return stamp;
}

}  // namespace

bool RandomAccessFile::Open(const std::string& path, Access access, FileStamp& stamp) {
  Close();
  if (InjectFault(FileOp::Open)) return false;
  const bool forWriting = access == Access::ReadWrite;
  // For writing, a link is opened as itself (and refused below), never
  // followed to where it leads.
  const DWORD rights = forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (forWriting ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  win32::UniqueHandle file(
      CreateFileW(win32::Widen(path).c_str(), rights, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!file.valid()) return FailWithLastError();
  if (!IsRegularDiskFile(file.get(), forWriting)) {
    errno = EINVAL;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return FailWithLastError();
  m_handle = reinterpret_cast<intptr_t>(file.release());
  stamp = StampOf(info);
  return true;
}

bool RandomAccessFile::CreateTemporaryBeside(const std::string& neighbour, std::string& path) {
  Close();
  win32::UniqueHandle file = win32::CreateTemporaryFileBeside(neighbour, path);
  if (!file.valid()) return FailWithLastError();
  m_handle = reinterpret_cast<intptr_t>(file.release());
  return true;
}

// A new file takes its access rules from its folder, as the file it replaces
// did; only the read-only attribute is the file's own, and a read-only file
// is not replaced (the rename over it fails and says so).
bool RandomAccessFile::CopyAccessFrom(const std::string& path) {
  return IsOpen() && GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RandomAccessFile::Close() {
  if (IsOpen()) CloseHandle(Handle(m_handle));
  m_handle = -1;
}

bool RandomAccessFile::IsOpen() const { return m_handle != -1 && m_handle != 0; }

int64_t RandomAccessFile::Length() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(Handle(m_handle), &size)) return -1;
  return size.QuadPart;
}

int64_t RandomAccessFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
  if (!IsOpen() || offset < 0) return -1;
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Read)) return -1;
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    const DWORD piece = static_cast<DWORD>(size - done < kLargestPiece ? size - done : kLargestPiece);
    DWORD got = 0;
    if (!ReadFile(Handle(m_handle), bytes + done, piece, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      FailWithLastError();
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

// Windows reports the allocated ranges of a sparse file only through a
// control request, and recordings are never sparse there: every byte is read.
int64_t RandomAccessFile::DataAtOrAfter(int64_t offset) const { return offset; }

// The system reads ahead by itself; it takes no hint for one range.
void RandomAccessFile::AdviseWillRead(int64_t /*offset*/, int64_t /*size*/) const {}

bool RandomAccessFile::WriteAt(int64_t offset, const void* buffer, size_t size) {
  if (!IsOpen() || offset < 0) return false;
  size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < size) {
    if (InjectFault(FileOp::Write)) return false;
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    const DWORD piece = static_cast<DWORD>(size - done < kLargestPiece ? size - done : kLargestPiece);
    DWORD put = 0;
    if (!WriteFile(Handle(m_handle), bytes + done, piece, &put, &at)) return FailWithLastError();
    if (put == 0) return false;
    done += put;
  }
  return true;
}

bool RandomAccessFile::Truncate(int64_t length) {
  if (!IsOpen() || length < 0 || InjectFault(FileOp::Truncate)) return false;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return SetFileInformationByHandle(Handle(m_handle), FileEndOfFileInfo, &end, sizeof end) != 0 ||
         FailWithLastError();
}

bool RandomAccessFile::Flush() {
  if (!IsOpen() || InjectFault(FileOp::Flush)) return false;
  return FlushFileBuffers(Handle(m_handle)) != 0 || FailWithLastError();
}

int64_t FileLength(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool FileStampOf(const std::string& path, FileStamp& stamp) {
  // Opened for no access at all: only the file's information is read, and
  // every share mode leaves the recorder free to go on with it.
  win32::UniqueHandle file(CreateFileW(win32::Widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return false;
  stamp = StampOf(info);
  return true;
}

// Windows asks by path: no call here takes a folder's handle and a name.
FileStampReader::~FileStampReader() = default;

void FileStampReader::Forget() { m_folder.clear(); }

bool FileStampReader::StampOf(const std::string& path, FileStamp& stamp) { return FileStampOf(path, stamp); }

}  // namespace platform
