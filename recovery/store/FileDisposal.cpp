#include "recovery/store/FileDisposal.h"

#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/PathSeparator.h"
#include "recovery/common/RecoverLog.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;
// Beyond this many taken names something is wrong with the folder.
constexpr int kMostNumberedNames = 10000;

// Makes `root` (its parent must exist) and the folders of `relative`, a
// file's path below it.
bool MakeFoldersBelow(const std::string& root, const std::string& relative) {
  if (!platform::MakeFolder(root) || !platform::IsFolder(root)) return false;
  for (size_t at = relative.find(platform::kPathSeparator); at != std::string::npos;
       at = relative.find(platform::kPathSeparator, at + 1)) {
    const std::string folder = platform::JoinPath(root, relative.substr(0, at));
    if (!platform::MakeFolder(folder) || !platform::IsFolder(folder)) return false;
  }
  return true;
}

// `path` relative to `saveFolder`; empty when it is not below it.
std::string RelativeStorePath(const std::string& saveFolder, const std::string& path) {
  std::string prefix = saveFolder;
  if (prefix.empty()) return {};
  if (prefix.back() != platform::kPathSeparator) prefix += platform::kPathSeparator;
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return {};
  std::string relative = path.substr(prefix.size());
  // A store path holds no ".." (it is built from numbers and listed names),
  // but a quarantine path must never climb out of its folder.
  if (relative.find("..") != std::string::npos) return {};
  return relative;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == platform::kPathSeparator)) path.pop_back();
  return path;
}

}  // namespace

bool QuarantineLiesInStore(const std::string& saveFolder, const std::string& quarantineFolder) {
  const std::string save = WithoutTrailingSeparators(platform::ComparablePath(saveFolder));
  const std::string quarantine = WithoutTrailingSeparators(platform::ComparablePath(quarantineFolder));
  return quarantine == save || !RelativeStorePath(save, quarantine).empty();
}

std::string QuarantinePathOf(const std::string& saveFolder, const std::string& quarantineFolder,
                             const std::string& path) {
  const std::string relative = RelativeStorePath(saveFolder, path);
  return relative.empty() ? std::string() : platform::JoinPath(quarantineFolder, relative);
}

std::string FreeQuarantineName(const std::string& target) {
  if (!platform::EntryExists(target)) return target;
  const size_t slash = target.rfind(platform::kPathSeparator);
  const size_t dot = target.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExtension ? target.substr(0, dot) : target;
  const std::string extension = hasExtension ? target.substr(dot) : "";
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    std::string candidate = stem;
    candidate += '.';
    candidate += std::to_string(number);
    candidate += extension;
    if (!platform::EntryExists(candidate)) return candidate;
  }
  return {};
}

CFileDisposal::CFileDisposal(std::string saveFolder, std::string quarantineFolder)
    : m_saveFolder(std::move(saveFolder)), m_quarantineFolder(std::move(quarantineFolder)) {}

bool CFileDisposal::Quarantine(const std::string& path, std::string& destination) const {
  if (QuarantineLiesInStore(m_saveFolder, m_quarantineFolder)) return false;
  const std::string relative = RelativeStorePath(m_saveFolder, path);
  if (relative.empty() || !MakeFoldersBelow(m_quarantineFolder, relative)) return false;
  destination = FreeQuarantineName(platform::JoinPath(m_quarantineFolder, relative));
  if (destination.empty()) return false;
  // One rename on the same file system; elsewhere a flushed copy, and the
  // file is deleted only once its copy is safe.
  if (platform::RenameFile(path, destination)) return true;
  if (!platform::CopyFileAtomically(path, destination)) return false;
  if (platform::RemoveFile(path)) return true;
  // The copy stays in the quarantine; the file stays in the store.
  return false;
}

bool CFileDisposal::Remove(const std::string& path, DisposalReason reason, int result, int cam,
                           CRecoverLog& log) const {
  DisposalEvent event{path, {}, reason, result, false};
  if (!Quarantines()) {
    event.done = platform::RemoveFile(path);
  } else {
    event.done = Quarantine(path, event.destination);
    if (event.done)
      log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1,
                   "{1040}Recording file quarantined [path:%s][to:%s]", path.c_str(),
                   event.destination.c_str());
    else
      log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                   "{3040}Recording file not quarantined, kept in place [path:%s][quarantine:%s]",
                   path.c_str(), m_quarantineFolder.c_str());
  }
  if (m_fnObserver) m_fnObserver(event);
  return event.done;
}
