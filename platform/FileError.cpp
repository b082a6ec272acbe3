#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

thread_local FileError t_lastFileError;

}  // namespace

void NoteFileError(const std::string& path) { NoteFileError(path, errno); }

void NoteFileError(const std::string& path, int number) {
  // Noting must not change errno: callers may still test it.
  const int saved = errno;
  t_lastFileError = {path, number};
  errno = saved;
}

FileError LastFileError() { return t_lastFileError; }

void ClearFileError() { t_lastFileError = {}; }

std::string SystemErrorText(int number) {
  if (number == 0) return {};
  char buffer[256] = {};
  // The GNU strerror_r returns its text, the POSIX one fills the buffer;
  // Windows' C library has strerror_s instead.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(number, buffer, sizeof(buffer));
#elif defined(_WIN32)
  if (strerror_s(buffer, sizeof(buffer), number) != 0) return "error " + std::to_string(number);
  return buffer;
#else
  if (strerror_r(number, buffer, sizeof(buffer)) != 0) return "error " + std::to_string(number);
  return buffer;
#endif
}

}  // namespace platform
