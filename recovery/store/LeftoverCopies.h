#pragma once
// Removal of the temporary files that a kill leaves behind. A copy, unite,
// repair or configuration write puts its result into a temporary file in
// the folder of the file it replaces and renames it over that file only when
// the result is whole, so such a file never holds the only copy of anything.
// Only names of exactly our own form (platform/TemporaryName.h) are removed,
// each one logged; a user's file such as ".05_1234.tav.backup" stays.
// Temporary files of earlier versions (".NAME.Ab12Cd", "config4.ini.tmpAb12Cd")
// cannot be told from a user's files by their names and are left alone.
#include <functional>
#include <string>
#include <vector>

#include "platform/FolderSearch.h"

class CRecoverLog;

// Removes every file of `folder` that is a temporary copy of a file whose
// name `isTarget` accepts, logging each removal ({1032}) or failure ({3031})
// with camera tag `cam`. Gives the number removed.
int RemoveLeftoverCopies(const std::string& folder, const std::function<bool(const std::string&)>& isTarget,
                         CRecoverLog& log, int cam);
// The same among `entries`, the whole listing of `folder` (hidden names
// included), for a caller that lists the folder for more than these.
int RemoveLeftoverCopiesAmong(const std::string& folder, const std::vector<platform::FolderEntry>& entries,
                              const std::function<bool(const std::string&)>& isTarget, CRecoverLog& log,
                              int cam);

// Removes the temporary copies of the day's database and of its backup
// (".20240105.db.rb4tmp-Ab12Cd", ".20240105_bak.db.rb4tmp-Ab12Cd") in the
// day's database folder.
int RemoveLeftoverDatabaseCopies(const std::string& folder, int day, CRecoverLog& log);

// Removes the temporary files of a write of the configuration file at
// `configPath` (".config4.ini.rb4tmp-Ab12Cd" beside it).
int RemoveLeftoverConfigCopies(const std::string& configPath, CRecoverLog& log);
