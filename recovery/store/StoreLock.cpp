/*
 * Keeps one save folder locked at a time through a lock file inside it, and words the two
 * refusals. Take gives up the folder held before it tries another, so after Busy or Failed no
 * folder counts as held.
 */
#include "recovery/store/StoreLock.h"

#include <cerrno>

#include "platform/FileError.h"
#include "platform/PathSeparator.h"

std::string StoreLockPath(const std::string& saveFolder) {
  return platform::JoinPath(saveFolder, kStoreLockFileName);
}

StoreLockResult CStoreLock::Take(const std::string& saveFolder) {
  // The folder is compared as exact text: another spelling of the same path releases the lock and
  // takes it anew.
  if (Holds(saveFolder)) return StoreLockResult::Taken;
  Release();
  if (saveFolder.empty()) {
    m_nError = ENOENT;
    return StoreLockResult::Failed;
  }
  // Cleared first, so that m_nError cannot pick up an errno left by an earlier call.
  errno = 0;
  const platform::LockFileResult result = m_lock.Take(StoreLockPath(saveFolder));
  m_nError = errno;
  switch (result) {
    case platform::LockFileResult::Busy: return StoreLockResult::Busy;
    case platform::LockFileResult::Failed: return StoreLockResult::Failed;
    case platform::LockFileResult::Taken:
    case platform::LockFileResult::ReadOnly:
      // A run that cannot write the save folder cannot change it; it reads
      // the store and writes the index below the tool folder.
      break;
  }
  m_strFolder = saveFolder;
  m_bTaken = true;
  return StoreLockResult::Taken;
}

void CStoreLock::Release() {
  m_lock.Release();
  m_strFolder.clear();
  m_bTaken = false;
}

std::string StoreBusyText(const std::string& saveFolder) {
  return "Another recovery run is using this save folder: " + saveFolder +
         ". Nothing was changed; start again when it has ended.";
}

std::string StoreLockFailedText(const std::string& saveFolder, int error) {
  return "The save folder cannot be locked for the recovery (" + StoreLockPath(saveFolder) + ": " +
         platform::SystemErrorText(error) + "). Nothing was changed.";
}
