#pragma once
// The command line of tavrecover:
//   tavrecover [--tool-dir DIR] [--automode] [--delete-unregistered] SAVE_FOLDER [DAY...]
#include <string>
#include <vector>

namespace tavrecover {

struct Options {
  std::string toolDir;           // empty: the program's own folder
  bool autoMode = false;
  bool deleteUnregistered = false;
  std::string saveFolder;
  std::vector<int> days;         // YYYYMMDD; empty: every day of the folder
};

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitNotCompleted = 1;
inline constexpr int kExitUsage = 2;
// Not started, nothing changed: another recovery run (of any tool folder)
// holds the tool or the save folder, or their lock could not be taken.
inline constexpr int kExitLocked = 3;

// Fills `options` from the arguments after the program name. True when they
// are valid; otherwise `error` says why.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

const char* UsageText();

}  // namespace tavrecover
