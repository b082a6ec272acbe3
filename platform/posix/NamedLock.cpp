#include "platform/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

bool IsGlobal(const std::string& name) { return name.rfind(kGlobalLockPrefix, 0) == 0; }

// A lock name may hold any character; the file name keeps letters, digits
// and "-_." and writes every other byte as "%XX", so no name leaves the folder.
std::string LockFileName(const std::string& name) {
  const std::string bare =
      IsGlobal(name) ? name.substr(std::char_traits<char>::length(kGlobalLockPrefix)) : name;
  static const char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : bare) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        (c == '.' && !file.empty())) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  return file + ".lock";
}

// The user's folder must be ours and closed to others; the shared one is
// sticky and open to all, like /tmp.
bool PrepareFolder(const std::string& folder, bool shared) {
  const mode_t mode = shared ? 01777 : 0700;
  if (::mkdir(folder.c_str(), mode) == 0) {
    if (shared) ::chmod(folder.c_str(), mode);  // past the umask
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  if (shared) return (status.st_mode & 01000) != 0 || status.st_uid == ::getuid();
  return status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

}  // namespace

NamedLock::~NamedLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the file drops the flock
}

std::string NamedLockFolder(const std::string& name) {
  if (const char* dir = std::getenv("TAV4_LOCK_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (IsGlobal(name)) return "/tmp/tav4-locks";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    return std::string(runtime) + "/tav4-locks";
  }
  return "/tmp/tav4-locks-" + std::to_string(::getuid());
}

std::unique_ptr<NamedLock> CreateNamedLock(const std::string& name, bool* alreadyHeld) {
  if (alreadyHeld != nullptr) *alreadyHeld = false;
  const std::string folder = NamedLockFolder(name);
  const bool shared = IsGlobal(name) && std::getenv("TAV4_LOCK_DIR") == nullptr;
  if (!PrepareFolder(folder, shared)) return nullptr;
  const std::string path = folder + "/" + LockFileName(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, shared ? 0666 : 0600);
  if (fd < 0) return nullptr;
  if (shared) ::fchmod(fd, 0666);  // other users' copies must be able to test it too
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (alreadyHeld != nullptr) *alreadyHeld = errno == EWOULDBLOCK;
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<NamedLock>(new NamedLock(fd));
}

void CloseNamedLockHandle(void*& handle) {
  delete static_cast<NamedLock*>(handle);
  handle = nullptr;
}

}  // namespace platform
