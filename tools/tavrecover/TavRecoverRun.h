#pragma once
// One tavrecover run: sets up the tool folder, builds and selects the day
// list, runs the recovery on a worker thread and reports on the terminal.
#include <atomic>
#include <ostream>

#include "recovery/store/StatusTexts.h"
#include "tools/tavrecover/TavRecoverOptions.h"

namespace tavrecover {

struct RunIo {
  std::ostream& out;                               // progress and the final lines
  std::ostream& err;                               // errors
  bool liveLine = false;                           // `out` is a terminal
  const std::atomic<bool>* interrupted = nullptr;  // set by Ctrl-C
  StatusTextSource texts;                          // empty: built-in English
  int pollMilliseconds = 100;
};

// Runs the recovery that `options` describe. Exit code: 0 when every
// selected day completed, 1 otherwise, 2 for a bad argument or a purge
// without a readable configuration, 3 when another run holds the tool or the
// save folder (nothing changed).
int RunRecovery(const Options& options, RunIo& io);

}  // namespace tavrecover
