/*
 * Copies a file on Windows by filling a temporary file beside the target and renaming it over the
 * target. The work can be done in one call, or split: CreateTemporaryBeside makes an empty file
 * and hands back its name, the caller fills it, and InstallTemporary flushes and renames it.
 * Failures are noted with the path concerned through NoteLastError.
 */
#include "platform/FileCopy.h"

#include <vector>

#include "platform/FileFaults.h"
#include "platform/win32/FileIo.h"
#include "platform/win32/SystemError.h"

namespace platform {
namespace {

bool CopyContent(HANDLE from, HANDLE to) {
  std::vector<char> buffer(size_t{64} * 1024);
  for (;;) {
    const long long n = win32::ReadSome(from, buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) return true;
    if (!win32::WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

}  // namespace

// MoveFileExW with write-through makes the rename durable itself, so
// `options.syncFolder` needs no step of its own here.
bool CopyFileAtomically(const std::string& source, const std::string& target, const FileCopyOptions&) {
  win32::UniqueHandle in = win32::OpenRegularFileForReading(source);
  if (!in.valid()) {
    win32::NoteLastError(source);
    return false;
  }
  std::string temporary;
  win32::UniqueHandle out = win32::CreateTemporaryFileBeside(target, temporary);
  if (!out.valid()) {
    win32::NoteLastError(target);
    return false;
  }
  // The outcome is passed on rather than returned at once, so FlushAndRenameOver gets the open
  // handle and the temporary name after a failed copy too.
  const bool written = CopyContent(in.get(), out.get());
  if (win32::FlushAndRenameOver(out, written, temporary, target)) return true;
  win32::NoteLastError(target);
  return false;
}

// The handle is closed before returning, so the caller opens the file again by name.
bool CreateTemporaryBeside(const std::string& target, const std::string&, std::string& temporary) {
  std::string made;
  win32::UniqueHandle file = win32::CreateTemporaryFileBeside(target, made);
  if (!file.valid()) {
    win32::NoteLastError(target);
    return false;
  }
  if (!file.Close()) {
    // Noted before the deletion, which could overwrite the last error.
    win32::NoteLastError(target);
    DeleteFileW(win32::Widen(made).c_str());
    return false;
  }
  temporary = made;
  return true;
}

bool InstallTemporary(const std::string& temporary, const std::string& target, const FileCopyOptions&) {
  win32::UniqueHandle file(InjectFault(FileOp::Open)
                               ? INVALID_HANDLE_VALUE
                               : CreateFileW(win32::Widen(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  // No content is written here, so the handle's validity stands in for the written flag.
  if (win32::FlushAndRenameOver(file, file.valid(), temporary, target)) return true;
  win32::NoteLastError(target);
  return false;
}

}  // namespace platform
