#pragma once
// What every system's SearchFolder shares: the test switch and the order of
// the entries.
#include <string>
#include <vector>

#include "platform/FolderSearch.h"

namespace platform::detail {

// True while a ScopedUnreadableFolder makes exactly `folder` fail.
bool IsMadeUnreadable(const std::string& folder);

// "." and ".." first, then the other names in ascending byte order.
void SortFolderEntries(std::vector<FolderEntry>& entries);

}  // namespace platform::detail
