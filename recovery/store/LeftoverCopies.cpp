/*
 * The database and configuration calls reduce their case to a folder and a test on the name a
 * temporary file would have replaced. One shared loop then derives that name from each matching
 * entry of a listing and deletes the file only if the test accepts it. Nothing is kept between
 * calls, and a failed deletion does not stop the loop.
 */
#include "recovery/store/LeftoverCopies.h"

#include <vector>

#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "platform/TemporaryName.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/store/StoreFiles.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

}  // namespace

int RemoveLeftoverCopies(const std::string& folder, const std::function<bool(const std::string&)>& isTarget,
                         CRecoverLog& log, int cam) {
  std::vector<platform::FolderEntry> entries;
  // A folder that cannot be listed counts as nothing removed, with no log line here.
  if (!platform::SearchFolder(folder, platform::TemporarySearchPattern(), entries)) return 0;
  return RemoveLeftoverCopiesAmong(folder, entries, isTarget, log, cam);
}

int RemoveLeftoverCopiesAmong(const std::string& folder, const std::vector<platform::FolderEntry>& entries,
                              const std::function<bool(const std::string&)>& isTarget, CRecoverLog& log,
                              int cam) {
  const std::string pattern = platform::TemporarySearchPattern();
  int removed = 0;
  for (const platform::FolderEntry& entry : entries) {
    // The pattern is tested here too because a caller's own listing may hold every name in the
    // folder.
    if (entry.type != platform::EntryType::RegularFile || !platform::MatchesWildcard(entry.name, pattern))
      continue;
    const std::string target = platform::ReplacedNameOfTemporary(entry.name);
    // An empty target is dropped before isTarget sees it.
    if (target.empty() || !isTarget(target)) continue;
    const std::string path = platform::JoinPath(folder, entry.name);
    if (DeleteStoreFile(path)) {
      ++removed;
      log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1,
                   "{1032}Leftover temporary file removed [path:%s]", path.c_str());
    } else {
      log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                   "{3031}Leftover temporary file not removed [path:%s]", path.c_str());
    }
  }
  return removed;
}

int RemoveLeftoverDatabaseCopies(const std::string& folder, int day, CRecoverLog& log) {
  const std::string database = std::to_string(day) + ".db";
  const std::string backup = std::to_string(day) + "_bak.db";
  // For day 20240105 the accepted targets are exactly 20240105.db and 20240105_bak.db, so another
  // day's copies stay.
  return RemoveLeftoverCopies(
      folder, [&](const std::string& target) { return target == database || target == backup; }, log, -1);
}

int RemoveLeftoverConfigCopies(const std::string& configPath, CRecoverLog& log) {
  const size_t slash = configPath.find_last_of(platform::kPathSeparator);
  // Without a separator there is no folder part to search, so nothing is removed.
  if (slash == std::string::npos) return 0;
  const std::string name = configPath.substr(slash + 1);
  return RemoveLeftoverCopies(
      configPath.substr(0, slash), [&](const std::string& target) { return target == name; }, log, -1);
}
