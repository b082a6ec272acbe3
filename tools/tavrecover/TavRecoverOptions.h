#pragma once
// The command line of tavrecover:
//   tavrecover [--tool-dir DIR] [--automode] [--delete-unregistered]
//              [--quarantine DIR] [--force] [--report] [--json FILE] SAVE_FOLDER [DAY...]
//   tavrecover --help | --version
#include <string>
#include <vector>

namespace tavrecover {

struct Options {
  std::string toolDir;  // empty: the program's own folder
  bool autoMode = false;
  bool deleteUnregistered = false;
  std::string quarantineDir;  // empty: the tool's setting (Rebuild4.ini)
  bool force = false;         // no mass-deletion guard for this run
  bool report = false;        // report what a run would do, change nothing
  std::string jsonFile;       // the summary (or the report) as JSON; empty: none
  std::string saveFolder;
  std::vector<int> days;     // YYYYMMDD; empty: every day of the folder
  bool showHelp = false;     // print the help text and do nothing else
  bool showVersion = false;  // print the version and do nothing else
};

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitNotCompleted = 1;
inline constexpr int kExitUsage = 2;
// Not started, nothing changed: another recovery run (of any tool folder)
// holds the tool or the save folder, or their lock could not be taken.
inline constexpr int kExitLocked = 3;
// --report: the run would change nothing, would change something, or the
// report could not be made.
inline constexpr int kExitReportNoChange = 0;
inline constexpr int kExitReportChanges = 1;
inline constexpr int kExitReportError = 2;

// Fills `options` from the arguments after the program name. True when they
// are valid; otherwise `error` says why.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The short usage that follows an argument error.
const char* UsageText();
// The whole help of --help: what a run does, every option, where it writes,
// the exit codes.
const char* HelpText();
// "tavrecover" and the version of the tool set.
std::string VersionText();

}  // namespace tavrecover
