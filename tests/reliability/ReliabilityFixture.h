#pragma once
// Helpers for the tests that run the tavrecover program under crashes and in
// hostile environments: a generated store with damaged files and an old
// database, the program as a child process, and the state of a store (its
// day databases as table contents, its recording files as bytes).
#include <sys/types.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/SmallDisk.h"

namespace testsupport {

// The days of the generated store.
inline const std::vector<int> kDays{20240105, 20240106, 20240107};

// Writes the test store below `save`: three cameras per day, one file per
// day damaged so that repair runs, one file cut so short that it is deleted,
// and an old database for the first day whose recorder-only values the
// rebuild must carry over. False on failure.
bool WriteTestStore(const std::string& save);

// Copies a folder tree (regular files and folders). False on failure.
bool CopyTree(const std::string& from, const std::string& to);

// Path of a day's database when the index lies in the save folder.
std::string DayDatabasePath(const std::string& save, int day);

// The content of a day's database: both tables as sorted row texts, or
// `exists` false when there is no file; `readable` false when it is no
// SQLite database with both tables.
struct DayTables {
  bool exists = false;
  bool readable = false;
  std::vector<std::string> idx;
  std::vector<std::string> cnt;
  bool operator==(const DayTables&) const = default;
};
DayTables ReadDayTables(const std::string& dbPath);
void PrintTo(const DayTables& tables, std::ostream* out);

// Every day's database below `save`.
std::map<int, DayTables> AllDays(const std::string& save);

// A pristine test store and what an uninterrupted run over a copy of it left.
struct StoreReference {
  std::string store;
  std::map<std::string, std::string> pristineFiles, referenceFiles;
  std::map<int, DayTables> pristineDays, referenceDays;
  long runMicros = 0;
};
// Builds it below `folder` (store, and a tool folder for the run). Empty
// when all went well, else what failed.
std::string BuildReference(const std::string& folder, StoreReference& reference);

// A small disk for the full-disk probes.
using testsupport::EnterPrivateMounts;
using testsupport::FillDisk;

// Writes a tool folder: etc/config4.ini with an empty section MAIN.
bool WriteToolFolder(const std::string& toolDir);

// Every file below `root` whose name ends in ".tav": relative path -> bytes.
std::map<std::string, std::string> RecordingFiles(const std::string& root);

// Checks that nothing was lost: every recording of `after` equals its
// `pristine` bytes or the bytes an uninterrupted run left (`reference`), and
// every recording the uninterrupted run kept is still there. Empty when all
// holds, else the differences, one a line. With `staleSums`, a file that
// differs from the uninterrupted run's only in its header_sum is counted
// there instead (an in-place repair cut before the sum was written).
std::string LostRecordings(const std::map<std::string, std::string>& pristine,
                           const std::map<std::string, std::string>& reference,
                           const std::map<std::string, std::string>& after, int* staleSums = nullptr);

// True when `a` and `b` differ only inside the 4-byte header_sum in front of
// one of the data offsets a recording file can have.
bool OnlyHeaderSumDiffers(const std::string& a, const std::string& b);

// Leftover work files of a rebuild ("_new.db", "_bak.db", temporaries) below
// `root`, one a line.
std::string LeftoverWorkFiles(const std::string& root);

// The tavrecover program as a child process; its output goes to a file.
class ToolProcess {
 public:
  struct Setup {
    uid_t uid = 0;                  // 0: keep the test's user
    std::function<void()> inChild;  // runs in the child before exec
  };
  ToolProcess(const std::string& toolDir, const std::vector<std::string>& args, const std::string& outputPath,
              const Setup& setup);
  ToolProcess(const std::string& toolDir, const std::vector<std::string>& args, const std::string& outputPath)
      : ToolProcess(toolDir, args, outputPath, Setup{}) {}
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  void Kill();
  // The exit code, or -N when signal N ended the program.
  int Wait();

 private:
  pid_t m_pid = -1;
  int m_status = -1;
  bool m_waited = false;
};

// Runs the program to its end; the exit code as Wait gives it.
int RunTool(const std::string& toolDir, const std::vector<std::string>& args, const std::string& outputPath,
            const ToolProcess::Setup& setup = {});

std::string ReadText(const std::string& path);

}  // namespace testsupport
