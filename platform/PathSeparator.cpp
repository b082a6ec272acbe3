/*
 * Joins a folder and a name, adding a separator only where the folder lacks one.
 */
#include "platform/PathSeparator.h"

namespace platform {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

}  // namespace platform
