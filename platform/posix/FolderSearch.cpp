#include "platform/FolderSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/FileError.h"
#include "platform/PathSeparator.h"

namespace platform {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool OnlyWildcardsLeft(const std::string& pattern, size_t from) {
  return pattern.find_first_not_of("*?", from) == std::string::npos;
}

class DirectoryHandle {
 public:
  DirectoryHandle(const std::string& folder, FolderLink link) {
    const int noFollow = link == FolderLink::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (fd < 0) return;
    m_dir = fdopendir(fd);
    if (m_dir == nullptr) ::close(fd);
  }
  ~DirectoryHandle() {
    if (m_dir != nullptr) closedir(m_dir);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  DIR* get() const { return m_dir; }

 private:
  DIR* m_dir = nullptr;
};

EntryType TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::RegularFile;
  if (S_ISDIR(mode)) return EntryType::Directory;
  if (S_ISLNK(mode)) return EntryType::Link;
  return EntryType::Special;
}

// The entry's own type; a file system that does not tell it in the listing
// is asked without following a link.
EntryType TypeOfEntry(const std::string& folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return EntryType::RegularFile;
    case DT_DIR: return EntryType::Directory;
    case DT_LNK: return EntryType::Link;
    case DT_UNKNOWN: break;
    default: return EntryType::Special;
  }
  struct stat status {};
  if (lstat(JoinPath(folder, entry.d_name).c_str(), &status) != 0) return EntryType::Special;
  return TypeOfMode(status.st_mode);
}

bool IsDirectoryEntry(const std::string& folder, const dirent& entry, EntryType type) {
  if (type != EntryType::Link) return type == EntryType::Directory;
  struct stat status {};
  return stat(JoinPath(folder, entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder that ScopedUnreadableFolder makes fail.
std::atomic<bool> g_unreadableArmed{false};
std::mutex g_unreadableLock;
std::string g_unreadableFolder;

bool IsMadeUnreadable(const std::string& folder) {
  if (!g_unreadableArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_unreadableLock);
  return folder == g_unreadableFolder;
}

}  // namespace

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // The name is used up: what is left of the pattern may only be "*" and
  // trailing "?" that match nothing.
  return OnlyWildcardsLeft(pattern, p);
}

bool SearchFolder(const std::string& folder, const std::string& pattern,
                  std::vector<FolderEntry>& entries, FolderLink link) {
  entries.clear();
  if (IsMadeUnreadable(folder)) return false;
  DirectoryHandle dir(folder.empty() ? std::string(".") : folder, link);
  if (dir.get() == nullptr) {
    NoteFileError(folder);
    return false;
  }
  std::vector<FolderEntry> found;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      // A listing cut short by an I/O error is no listing: its missing
      // names would look like files that are gone.
      if (errno != 0) {
        NoteFileError(folder);
        return false;
      }
      break;
    }
    std::string name = entry->d_name;
    if (!MatchesWildcard(name, pattern)) continue;
    const EntryType type = TypeOfEntry(folder, *entry);
    found.push_back({name, IsDirectoryEntry(folder, *entry, type), type});
  }
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const FolderEntry& a, const FolderEntry& b) {
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    return a.name < b.name;
  });
  entries = std::move(found);
  return true;
}

ScopedUnreadableFolder::ScopedUnreadableFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_unreadableLock);
  g_unreadableFolder = folder;
  g_unreadableArmed = true;
}

ScopedUnreadableFolder::~ScopedUnreadableFolder() {
  std::lock_guard<std::mutex> lock(g_unreadableLock);
  g_unreadableArmed = false;
  g_unreadableFolder.clear();
}

}  // namespace platform
