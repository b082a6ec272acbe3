// The parts of FolderSearch.h that need no system call: the wildcard
// rules, the order of the entries and the test switch for unreadable folders.
#include "platform/FolderSearchRules.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool OnlyWildcardsLeft(const std::string& pattern, size_t from) {
  return pattern.find_first_not_of("*?", from) == std::string::npos;
}

// The folder that ScopedUnreadableFolder makes fail.
std::atomic<bool> g_unreadableArmed{false};
std::mutex g_unreadableLock;
std::string g_unreadableFolder;

}  // namespace

bool detail::IsMadeUnreadable(const std::string& folder) {
  if (!g_unreadableArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_unreadableLock);
  return folder == g_unreadableFolder;
}

void detail::SortFolderEntries(std::vector<FolderEntry>& entries) {
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  std::sort(entries.begin(), entries.end(), [&](const FolderEntry& a, const FolderEntry& b) {
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    return a.name < b.name;
  });
}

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
