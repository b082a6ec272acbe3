#pragma once
// Wildcard search of one folder, with the behaviour of the Windows search
// that the store layout relies on: the entries "." and ".." of an existing
// folder take part like any other name, names match without regard to ASCII
// case, "*" matches any run of characters, "?" exactly one, and "?" at the
// end of the pattern may also match none (so "??" matches "." and "5").
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
  std::string name;
  bool isDirectory = false;
};

// Fills `entries` with the matching entries of `folder`: "." and ".." first,
// then the other names in ascending byte order. False (and no entries) when
// the folder cannot be read.
bool SearchFolder(const std::string& folder, const std::string& pattern,
                  std::vector<FolderEntry>& entries);

bool MatchesWildcard(const std::string& name, const std::string& pattern);

}  // namespace platform
