#pragma once
// tavrecover --report: the whole recovery of the chosen days, run on copies
// in a private scratch folder (the day folders, their index databases and
// config4.ini), then compared with the originals. The report names every
// recording file a run would repair, unite, delete or quarantine, and every
// index row it would add, remove or change. Nothing in the save folder, the
// index tree or config4.ini changes.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "recovery/indexdb/DayDatabaseDiff.h"
#include "recovery/store/RecoverProcess.h"

namespace tavrecover {

// One recording file a run would change (or keeps unreadable).
struct FileChange {
  std::string path;    // below the save folder, with '/' between names
  std::string action;  // repaired, united, deleted, quarantined, created, removed, changed, kept
  std::string
      reason;      // deleted, quarantined, kept: unreadable, unregistered, unite-given-up, file-error, guard
  int result = 0;  // GetCNTInfo's result of an unreadable file
  std::string detail;  // the extended file of a unite, the quarantine path
};

struct DayReport {
  int day = 0;
  DaySummary summary;
  std::string failure;  // why the day would fail; empty when it would not
  std::vector<FileChange> files;
  std::vector<idxdb::RowChange> rows;
};

// A file or row a run would change (a kept file changes nothing).
bool ReportHasChanges(const std::vector<DayReport>& days);

// The report on the terminal and as JSON ({"changes":bool,"days":[...]}).
void PrintReport(const std::vector<DayReport>& days, std::ostream& out);
std::string ReportJson(const std::vector<DayReport>& days);

// What the report run needs of the real one: the process set up as the
// real run would be (folder, days, options), its index root, and how to
// run a process and watch it.
struct ReportSetup {
  std::string saveFolder;
  std::string indexRoot;
  std::string quarantineFolder;  // the real run's; empty: deletes
  std::function<void(CRecoverProcess&)> run;
};

// Runs the report; false with `error` set when it could not be made (the
// scratch copies could not be written or compared). The scratch folder is
// removed at the end.
bool MakeReport(CRecoverProcess& process, const ReportSetup& setup, std::vector<DayReport>& days,
                std::string& error);

}  // namespace tavrecover
