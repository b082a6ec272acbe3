#include "recovery/store/LeftoverCopies.h"

#include <cctype>
#include <vector>

#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "recovery/store/StoreFiles.h"

namespace {

// mkstemp's six characters after the "."
constexpr size_t kUniqueLength = 6;

}  // namespace

std::string ReplacedNameOfCopy(const std::string& name) {
  if (name.size() <= kUniqueLength + 1) return "";
  const size_t dot = name.size() - kUniqueLength - 1;
  if (name[dot] != '.') return "";
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return "";
  }
  return name.substr(0, dot);
}

int RemoveLeftoverCopies(const std::string& folder, const std::function<bool(const std::string&)>& isTarget) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::SearchFolder(folder, "*.??????", entries)) return 0;
  int removed = 0;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isDirectory) continue;
    const std::string target = ReplacedNameOfCopy(entry.name);
    if (target.empty() || !isTarget(target)) continue;
    if (DeleteStoreFile(platform::JoinPath(folder, entry.name))) ++removed;
  }
  return removed;
}

int RemoveLeftoverDatabaseCopies(const std::string& folder, int day) {
  const std::string database = "." + std::to_string(day) + ".db";
  const std::string backup = "." + std::to_string(day) + "_bak.db";
  return RemoveLeftoverCopies(folder, [&](const std::string& target) {
    return target == database || target == backup;
  });
}
