#pragma once
// What happens to a recording file that the run gives up: an unreadable
// file, the files of a camera that is no longer registered, the smaller file
// of a unite that cannot be done. By default it is deleted, as it always
// was; with a quarantine folder it is moved there instead, under its path
// relative to the save folder, so that nothing the run removes is lost.
#include <functional>
#include <string>

class CRecoverLog;

// Why a file left the store.
enum class DisposalReason { Unreadable, Unregistered, UniteGivenUp };

// One file that left the store (or should have and could not).
struct DisposalEvent {
  std::string path;
  std::string destination;  // its place in the quarantine; empty when deleted
  DisposalReason reason = DisposalReason::Unreadable;
  int result = 0;  // GetCNTInfo's result for an unreadable file, else 0
  bool done = false;
};

class CFileDisposal {
 public:
  // Deletes every file it is given.
  CFileDisposal() = default;
  // Moves every file below `saveFolder` into `quarantineFolder` (deletes
  // when `quarantineFolder` is empty).
  CFileDisposal(std::string saveFolder, std::string quarantineFolder);

  // Takes the file at `path` out of the store and logs where it went
  // ({1040}) or why it stayed ({3040}). True when the file is gone from
  // `path`. A file that cannot be quarantined stays where it is: a quarantine
  // never turns into a deletion.
  bool Remove(const std::string& path, DisposalReason reason, int result, int cam, CRecoverLog& log) const;

  bool Quarantines() const { return !m_quarantineFolder.empty(); }

  // Sees every file given to Remove, after the step, on the run's thread.
  void SetObserver(std::function<void(const DisposalEvent&)> observer) { m_fnObserver = std::move(observer); }

 private:
  bool Quarantine(const std::string& path, std::string& destination) const;

  std::string m_saveFolder;
  std::string m_quarantineFolder;
  std::function<void(const DisposalEvent&)> m_fnObserver;
};

// The quarantine path of `path` (below `saveFolder`) in `quarantineFolder`,
// before a free name is chosen; empty when `path` is not below `saveFolder`.
std::string QuarantinePathOf(const std::string& saveFolder, const std::string& quarantineFolder,
                             const std::string& path);

// `target`, or the first of "NAME.1.EXT", "NAME.2.EXT", ... that nothing
// takes yet: a quarantine never overwrites what it holds.
std::string FreeQuarantineName(const std::string& target);

// Whether `quarantineFolder` is `saveFolder` or lies inside it, compared as
// the system compares paths (on Windows "D:/Rec" and "d:\rec" are one
// folder): such a quarantine would leave each file in the store under
// another name, where the recorder and the next run find it again.
bool QuarantineLiesInStore(const std::string& saveFolder, const std::string& quarantineFolder);
