#pragma once
// Wildcard search of one folder, with the behaviour of the Windows search
// that the store layout relies on: the entries "." and ".." of an existing
// folder take part like any other name, names match without regard to ASCII
// case, "*" matches any run of characters, "?" exactly one, and "?" at the
// end of the pattern may also match none (so "??" matches "." and "5").
#include <string>
#include <vector>

namespace platform {

// What an entry itself is, a symbolic link not followed.
enum class EntryType { RegularFile, Directory, Link, Special };

struct FolderEntry {
  std::string name;
  // A folder, or a link to one.
  bool isDirectory = false;
  EntryType type = EntryType::RegularFile;
};

// Whether a symbolic link in place of the searched folder itself is followed.
enum class FolderLink { Follow, Refuse };

// Fills `entries` with the matching entries of `folder`: "." and ".." first,
// then the other names in ascending byte order. False (and no entries) when
// the folder cannot be opened or an error cuts its listing short, and, with
// FolderLink::Refuse, when `folder` is a symbolic link.
bool SearchFolder(const std::string& folder, const std::string& pattern, std::vector<FolderEntry>& entries,
                  FolderLink link = FolderLink::Follow);

// For tests: every search of exactly `folder` fails, as an unreadable
// folder's would, while the object lives. One at a time per process.
class ScopedUnreadableFolder {
 public:
  explicit ScopedUnreadableFolder(const std::string& folder);
  ~ScopedUnreadableFolder();
  ScopedUnreadableFolder(const ScopedUnreadableFolder&) = delete;
  ScopedUnreadableFolder& operator=(const ScopedUnreadableFolder&) = delete;
};

bool MatchesWildcard(const std::string& name, const std::string& pattern);

}  // namespace platform
