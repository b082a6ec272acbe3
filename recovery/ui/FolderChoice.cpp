#include "recovery/ui/FolderChoice.h"

#include "platform/FileSystem.h"
#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "recovery/common/RecoverLog.h"

namespace {

// Windows builds use the system's double-byte code page; POSIX paths are
// UTF-8, where no multi-byte character contains the separator.
constexpr bool kDoubleByteCodePage = platform::kPathSeparator == '\\';

bool IsDoubleByteLeadByte(unsigned char byte) { return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0; }

using platform::PathExists;

void StripForStore(std::string& path) {
  if (path.size() == 1 && path[0] == '/' && platform::kPathSeparator == '/') return;
  StripTrailingSeparator(path, platform::kPathSeparator, kDoubleByteCodePage);
}

bool IsDatabaseName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && name.substr(dot) == ".db";
}

std::string WithoutTrailingSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void StripTrailingSeparator(std::string& path, char separator, bool doubleByteCodePage) {
  if (path.empty() || path.back() != separator) return;
  if (doubleByteCodePage && path.size() >= 2 &&
      IsDoubleByteLeadByte(static_cast<unsigned char>(path[path.size() - 2]))) {
    return;
  }
  path.pop_back();
}

bool ValidateFolder(std::string& path) {
  std::string candidate = path;
  StripForStore(candidate);
  if (!PathExists(candidate)) {
    if (!candidate.empty() && candidate.back() == platform::kPathSeparator) return false;
    candidate += platform::kPathSeparator;
    if (!PathExists(candidate)) return false;
  }
  StripForStore(candidate);
  path = candidate;
  return true;
}

int CheckChosenFolder(std::string& path) {
  if (path.empty()) return kMsgBadFolder;
  std::string checked = path;
  if (!ValidateFolder(checked)) return kMsgBadFolder;
  if (checked.rfind("\\\\", 0) == 0 || checked.rfind("//", 0) == 0) return kMsgNetworkFolder;
  if (checked.size() > kMaxFolderBytes) return kMsgFolderTooLong;
  path = checked;
  return 0;
}

std::string FormatMessageInserts(const std::string& format, const std::vector<std::string>& inserts) {
  std::string out;
  for (size_t pos = 0; pos < format.size(); ++pos) {
    const char c = format[pos];
    if (c != '%' || pos + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char next = format[pos + 1];
    if (next == '%') {
      out += '%';
      ++pos;
    } else if (next == 'n') {
      out += '\n';
      ++pos;
    } else if (next >= '1' && next <= '9') {
      size_t end = pos + 1;
      int number = 0;
      while (end < format.size() && end < pos + 3 && format[end] >= '0' && format[end] <= '9') {
        number = number * 10 + (format[end] - '0');
        ++end;
      }
      if (end < format.size() && format[end] == '!') {
        const size_t close = format.find('!', end + 1);
        if (close != std::string::npos) end = close + 1;
      }
      if (number >= 1 && static_cast<size_t>(number) <= inserts.size()) {
        out += inserts[static_cast<size_t>(number) - 1];
      }
      pos = end - 1;
    } else {
      out += c;
    }
  }
  return out;
}

void CollectDatabaseFiles(const std::string& folder, std::vector<std::string>& list) {
  std::vector<platform::FolderEntry> entries;
  // A link is never followed, so a looping tree cannot recurse forever.
  if (!platform::SearchFolder(folder, "*", entries, platform::FolderLink::Refuse)) return;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = platform::JoinPath(folder, entry.name);
    if (entry.type == platform::EntryType::Directory) CollectDatabaseFiles(path, list);
    else if (IsDatabaseName(entry.name)) list.push_back(path);
  }
}

std::string RecordingFolderOfDatabase(const std::string& indexFolder, const std::string& dbPath) {
  if (dbPath.size() <= indexFolder.size() + 1 || dbPath.compare(0, indexFolder.size(), indexFolder) != 0) {
    return {};
  }
  std::string relative = dbPath.substr(indexFolder.size() + 1);
  // The index tree repeats the save folder without its root: "D\rec" for
  // D:\rec on Windows, "srv/rec" for /srv/rec here.
  std::string full = kDoubleByteCodePage ? relative.insert(1, ":") : "/" + relative;
  for (char& c : full) {
    if (c == '\\') c = '/';
  }
  const size_t slash = full.find_last_of('/');
  if (slash == std::string::npos) return {};
  return full.substr(0, slash + 1);
}

void DeleteOrphanDatabases(const std::string& indexFolder, CRecoverLog& log) {
  if (!PathExists(indexFolder)) return;
  std::vector<std::string> databases;
  CollectDatabaseFiles(indexFolder, databases);
  for (const std::string& database : databases) {
    const std::string recordingFolder = RecordingFolderOfDatabase(indexFolder, database);
    if (recordingFolder.empty() || PathExists(recordingFolder)) continue;
    // Making the folder proves that its drive and parent are present: only
    // then is the recording folder truly gone rather than merely offline.
    // Something already there (a link that leads nowhere) proves nothing.
    const std::string probe = WithoutTrailingSlash(recordingFolder);
    if (platform::EntryExists(probe) || !platform::MakeFolder(probe)) continue;
    (void)platform::RemoveEmptyFolder(probe);  // the empty folder just made
    log.WriteLog("RecoverDlg", __LINE__, 1, 1, -1, -1, "{0000}delete db [%s] because no save folder [%s]",
                 database.c_str(), recordingFolder.c_str());
    // A database that stays is found again when the next run ends; its folder
    // goes only when it is empty.
    if (!platform::RemoveFile(database))
      log.WriteLog("RecoverDlg", __LINE__, 1, kLogErr, -1, -1,
                   "{3041}delete db failed, the database stays [%s]", database.c_str());
    (void)platform::RemoveEmptyFolder(database.substr(0, database.find_last_of(platform::kPathSeparator)));
  }
}
