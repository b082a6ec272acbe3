/*
 * Lists the entries of one folder whose names match a wildcard pattern. SearchFolder reads the
 * folder through an owning handle, filters each name with MatchesWildcard, finds out whether the
 * entry is a folder, and sorts the result before handing it over.
 */
#include "platform/FolderSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/PathSeparator.h"

namespace platform {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool OnlyWildcardsLeft(const std::string& pattern, size_t from) {
  return pattern.find_first_not_of("*?", from) == std::string::npos;
}

class DirectoryHandle {
 public:
  explicit DirectoryHandle(const std::string& folder) : m_dir(opendir(folder.c_str())) {}
  ~DirectoryHandle() {
    if (m_dir != nullptr) closedir(m_dir);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  DIR* get() const { return m_dir; }

 private:
  DIR* m_dir;
};

// The type from the listing saves a stat call for most kinds. Links and entries of unknown type
// need one; it follows links, so a link that leads nowhere counts as no folder.
bool IsDirectoryEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat status {};
  return stat(JoinPath(folder, entry.d_name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// On a mismatch the last "*" takes one more character and matching resumes behind it. For "abcb"
// and "*b", the star first takes "a", the "b" matches too early, and the star grows to "abc"
// before the final "b" fits. Comparison is by byte, so a two-byte UTF-8 character needs two "?".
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
                  std::vector<FolderEntry>& entries) {
  entries.clear();
  DirectoryHandle dir(folder.empty() ? std::string(".") : folder);
  if (dir.get() == nullptr) return false;
  // Collected apart from the output, which stays empty until the list is sorted.
  std::vector<FolderEntry> found;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (!MatchesWildcard(name, pattern)) continue;
    found.push_back({name, IsDirectoryEntry(folder, *entry)});
  }
  // Byte order alone would put a name such as "-a" ahead of ".", hence the rank. Among other names
  // capitals come first: "B" before "a".
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const FolderEntry& a, const FolderEntry& b) {
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    return a.name < b.name;
  });
  entries = std::move(found);
  return true;
}

}  // namespace platform
