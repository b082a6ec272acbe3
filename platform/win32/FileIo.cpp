/*
 * Wraps the Windows file calls for reading, writing and replacing files through a temporary.
 * CreateTemporaryFileBeside, WriteAll and FlushAndRenameOver are meant to run in that order, the
 * last one closing the handle and, on failure, removing the temporary. Failures come back as an
 * invalid handle, false or -1, and InjectFault can force one in place of a real call.
 */
#include "platform/win32/FileIo.h"

#include <climits>
#include <random>

#include "platform/FileFaults.h"
#include "platform/TemporaryName.h"

namespace platform::win32 {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kTemporaryNameTries = 100;

// The six letters or digits that stand where the pattern ends in "XXXXXX".
void FillRandomTail(std::string& pattern, std::mt19937& generator) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // sizeof counts the terminating null: 62 characters give 63, so the last index is 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) pattern[i] = kAlphabet[pick(generator)];
}

void RemoveTemporary(const std::string& temporary) {
  if (!InjectFault(FileOp::Delete)) DeleteFileW(Widen(temporary).c_str());
}

}  // namespace

UniqueHandle OpenRegularFileForReading(const std::string& path) {
  if (InjectFault(FileOp::Open)) return UniqueHandle();
  UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return UniqueHandle();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return UniqueHandle();
  return UniqueHandle(file.release());
}

bool WriteAll(HANDLE file, const char* data, size_t length) {
  while (length > 0) {
    if (InjectFault(FileOp::Write)) return false;
    // WriteFile takes a 32-bit count, so long data goes in pieces of at most 1 GiB: 2.5 GiB takes
    // at least three calls.
    const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD written = 0;
    // A write of zero bytes counts as failure, since the loop would otherwise make no progress.
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    length -= written;
  }
  return true;
}

long long ReadSome(HANDLE file, char* buffer, size_t size) {
  if (InjectFault(FileOp::Read)) return -1;
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(file, buffer, chunk, &read, nullptr)) return -1;
  // 0 means end of file, kept apart from the -1 for failure.
  return read;
}

UniqueHandle CreateTemporaryFileBeside(const std::string& target, std::string& path) {
  if (InjectFault(FileOp::Open)) return UniqueHandle();
  std::random_device seed;
  std::mt19937 generator(seed());
  std::string pattern = TemporaryPatternBeside(target);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    FillRandomTail(pattern, generator);
    // CREATE_NEW fails if the name exists, so no existing file is opened; a taken name leads to
    // another try, while a different error ends the search.
    UniqueHandle file(CreateFileW(Widen(pattern).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) {
      path = pattern;
      return UniqueHandle(file.release());
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return UniqueHandle();
}

bool FlushAndRenameOver(UniqueHandle& file, bool written, const std::string& temporary,
                        const std::string& target) {
  bool ok = written && !InjectFault(FileOp::Flush) && FlushFileBuffers(file.get()) != 0;
  // Close stands first so that it runs even when ok is already false, and its own failure also
  // prevents the rename.
  ok = file.Close() && ok;
  // Write-through: the rename is on the disk when it returns.
  ok = ok && !InjectFault(FileOp::Rename) &&
       MoveFileExW(Widen(temporary).c_str(), Widen(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    const DWORD error = GetLastError();  // the failure, for the caller's error note
    RemoveTemporary(temporary);
    SetLastError(error);
  }
  return ok;
}

}  // namespace platform::win32
