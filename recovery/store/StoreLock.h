#pragma once
// The lock of a save folder: one recovery run at a time may work on a store,
// whichever tool folder or program it comes from. It is a lock file inside
// the save folder, held from before the run changes anything to its end.
#include <string>

#include "platform/FileLock.h"

// Hidden, and no name the recorder gives a file or folder.
inline constexpr const char* kStoreLockFileName = ".rebuild4.lock";

enum class StoreLockResult {
  Taken,   // held; a save folder this user cannot write is taken unlocked
  Busy,    // another recovery run holds the store
  Failed,  // the lock file cannot be used (see the error number)
};

class CStoreLock {
 public:
  // Takes the lock of `saveFolder` unless it is held for that folder already.
  StoreLockResult Take(const std::string& saveFolder);
  void Release();
  bool Holds(const std::string& saveFolder) const { return m_bTaken && m_strFolder == saveFolder; }
  // errno of a Failed take.
  int Error() const { return m_nError; }

 private:
  platform::ExclusiveFileLock m_lock;
  std::string m_strFolder;
  bool m_bTaken = false;
  int m_nError = 0;
};

std::string StoreLockPath(const std::string& saveFolder);

// The texts that say why a run did not start.
std::string StoreBusyText(const std::string& saveFolder);
std::string StoreLockFailedText(const std::string& saveFolder, int error);
