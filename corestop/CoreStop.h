#pragma once
// One pass of the shutdown helper: pick the language library, tell the user
// and then ask the recorder core to close. Free of any window toolkit: the
// program hands in how to start its class library, and message boxes go
// through platform/MessageBox.h.
#include <functional>
#include <string>

namespace corestop {

// Texts of the language library.
inline constexpr int IDS_CAPTION = 104;
inline constexpr int IDS_CLOSE_CORE = 105;
inline constexpr int IDS_INIT_FAILED = 106;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;

struct CoreStopEnvironment {
  // Starts the class library for this program; false when it cannot.
  std::function<bool()> initClassLibrary;
  // Writes one line to the standard output.
  std::function<void(const std::string& line)> writeLine;
};

// Runs the helper and returns its exit code: 0, or 1 when the language
// library could not be loaded or the class library not started.
int RunCoreStop(const CoreStopEnvironment& environment);

}  // namespace corestop
