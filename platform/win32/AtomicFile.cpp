/*
 * Reads whole files and replaces them on Windows through the win32 file helpers. A replacement is
 * written to a temporary file beside the target and then renamed over it, so both stay in one
 * folder and the target's old content is not written over piece by piece.
 */
#include "platform/AtomicFile.h"

#include <vector>

#include "platform/win32/FileIo.h"

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  win32::UniqueHandle file = win32::OpenRegularFileForReading(path);
  if (!file.valid()) return false;
  std::vector<char> chunk(size_t{64} * 1024);
  for (;;) {
    const long long n = win32::ReadSome(file.get(), chunk.data(), chunk.size());
    // The contents may hold a part of the file here, so they count only when true is returned.
    if (n < 0) return false;
    if (n == 0) return true;
    contents.append(chunk.data(), static_cast<size_t>(n));
  }
}

// Windows files have no permission bits: the new file gets the folder's
// inherited access, and `newFileMode` has nothing to say.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents, unsigned) {
  std::string temporary;
  win32::UniqueHandle file = win32::CreateTemporaryFileBeside(path, temporary);
  if (!file.valid()) return false;
  const bool written = win32::WriteAll(file.get(), contents.data(), contents.size());
  return win32::FlushAndRenameOver(file, written, temporary, path);
}

bool IsExistingReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace platform
