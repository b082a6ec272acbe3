#include "recovery/store/StoreWalk.h"

#include <utility>

#include "platform/PathSeparator.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/store/StorePaths.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

const char* KindOf(platform::EntryType type) {
  switch (type) {
    case platform::EntryType::RegularFile: return "file";
    case platform::EntryType::Directory: return "folder";
    case platform::EntryType::Link: return "link";
    case platform::EntryType::Special: break;
  }
  return "special file";
}

bool IsHiddenEntry(const platform::FolderEntry& entry) { return entry.name.empty() || entry.name[0] == '.'; }

void LogUnlistedFolder(const std::string& folder, CRecoverLog& log, int cam) {
  log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1, "{3030}Folder cannot be listed [path:%s]",
               folder.c_str());
}

}  // namespace

bool SearchStoreEntries(const std::string& folder, const std::string& pattern,
                        std::vector<platform::FolderEntry>& entries) {
  std::vector<platform::FolderEntry> found;
  entries.clear();
  if (!platform::SearchFolder(folder, pattern, found, platform::FolderLink::Refuse)) return false;
  for (platform::FolderEntry& entry : found)
    if (!IsHiddenEntry(entry)) entries.push_back(std::move(entry));
  return true;
}

bool ListStoreEntries(const std::string& folder, const std::string& pattern,
                      std::vector<platform::FolderEntry>& entries, CRecoverLog& log, int cam) {
  if (SearchStoreEntries(folder, pattern, entries)) return true;
  LogUnlistedFolder(folder, log, cam);
  return false;
}

bool ListAllStoreEntries(const std::string& folder, std::vector<platform::FolderEntry>& all, CRecoverLog& log,
                         int cam) {
  if (platform::SearchFolder(folder, "*", all, platform::FolderLink::Refuse)) return true;
  LogUnlistedFolder(folder, log, cam);
  return false;
}

void PickStoreEntries(std::vector<platform::FolderEntry>& all, const std::string& pattern,
                      std::vector<platform::FolderEntry>& entries) {
  entries.clear();
  for (platform::FolderEntry& entry : all)
    if (!IsHiddenEntry(entry) && platform::MatchesWildcard(entry.name, pattern))
      entries.push_back(std::move(entry));
}

void NumberedFolders(const std::vector<platform::FolderEntry>& entries, std::vector<int>& numbers,
                     const std::function<void(const platform::FolderEntry&)>& skip) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : entries) {
    if (!IsDigitString(entry.name)) continue;
    if (entry.type != platform::EntryType::Directory) {
      skip(entry);
      continue;
    }
    names.push_back(entry.name);
  }
  numbers.clear();
  InsertFolderNumbers(names, numbers);
}

bool ListNumberedFolders(const std::string& folder, const std::string& pattern, std::vector<int>& numbers,
                         int& skipped, CRecoverLog& log, int cam) {
  numbers.clear();
  skipped = 0;
  std::vector<platform::FolderEntry> entries;
  if (!ListStoreEntries(folder, pattern, entries, log, cam)) return false;
  NumberedFolders(entries, numbers, [&](const platform::FolderEntry& entry) {
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1,
                 "{1031}Not a folder of the store, skipped [kind:%s][path:%s]", KindOf(entry.type),
                 platform::JoinPath(folder, entry.name).c_str());
    ++skipped;
  });
  return true;
}

bool IsRecordingFileEntry(const std::string& folder, const platform::FolderEntry& entry, CRecoverLog& log,
                          int cam) {
  if (entry.type == platform::EntryType::RegularFile) return true;
  log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1,
               "{1030}Not a recording file, skipped [kind:%s][path:%s]", KindOf(entry.type),
               platform::JoinPath(folder, entry.name).c_str());
  return false;
}
