/*
 * Lists the entries of one folder whose names match a wildcard, each with its own type and whether
 * it leads to a folder. SearchFolder opens the folder through a handle that closes it on every way
 * out, then reads, filters, classifies and sorts. The caller's list is emptied first and filled
 * only after the listing has been read to its end, so a failure leaves it empty.
 */
#include "platform/FolderSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileError.h"
#include "platform/FolderSearchRules.h"
#include "platform/PathSeparator.h"

namespace platform {
namespace {

class DirectoryHandle {
 public:
  DirectoryHandle(const std::string& folder, FolderLink link) {
    // opendir has no way to refuse a link, so the folder is opened by descriptor first. O_NOFOLLOW
    // guards the last part of the path only.
    const int noFollow = link == FolderLink::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    if (fd < 0) return;
    m_dir = fdopendir(fd);
    // Once fdopendir succeeds, the stream owns the descriptor and closedir closes both. Only on
    // failure must it be closed here.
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
  // An entry that vanished since it was listed becomes Special and does not fail the whole search.
  if (lstat(JoinPath(folder, entry.d_name).c_str(), &status) != 0) return EntryType::Special;
  return TypeOfMode(status.st_mode);
}

// A link counts as a folder when its target is one, so an entry can have type Link and still be
// marked as a folder. A dangling link gives false.
bool IsDirectoryEntry(const std::string& folder, const dirent& entry, EntryType type) {
  if (type != EntryType::Link) return type == EntryType::Directory;
  struct stat status {};
  return stat(JoinPath(folder, entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool SearchFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& entries,
                  FolderLink link) {
  entries.clear();
  if (detail::IsMadeUnreadable(folder)) return false;
  DirectoryHandle dir(folder.empty() ? std::string(".") : folder, link);
  if (dir.get() == nullptr) {
    NoteFileError(folder);
    return false;
  }
  std::vector<FolderEntry> found;
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end. A
    // stale value would turn a normal end into a failure.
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
    // Filtering comes first, so names that do not match cost no lstat or stat call.
    if (!MatchesWildcard(name, pattern)) continue;
    const EntryType type = TypeOfEntry(folder, *entry);
    found.push_back({name, IsDirectoryEntry(folder, *entry, type), type});
  }
  detail::SortFolderEntries(found);
  entries = std::move(found);
  return true;
}

}  // namespace platform
