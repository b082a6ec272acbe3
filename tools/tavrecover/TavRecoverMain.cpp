// tavrecover: rebuilds the index databases of a save folder from the command
// line, with the same recovery run as Rebuild4 but without a window.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string>
#include <vector>

#include "tools/tavrecover/TavRecoverOptions.h"
#include "tools/tavrecover/TavRecoverRun.h"
#include "tools/tavrecover/TavRecoverTexts.h"

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The first Ctrl-C asks the run to cancel; a second one ends the program.
void OnInterrupt(int) {
  g_interrupted = true;
  ::signal(SIGINT, SIG_DFL);
}

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tavrecover::Options options;
  std::string error;
  if (!tavrecover::ParseOptions(args, options, error)) {
    std::cerr << "tavrecover: " << error << '\n' << tavrecover::UsageText();
    return tavrecover::kExitUsage;
  }
  if (options.showHelp) {
    std::cout << tavrecover::HelpText();
    return tavrecover::kExitCompleted;
  }
  if (options.showVersion) {
    std::cout << tavrecover::VersionText() << '\n';
    return tavrecover::kExitCompleted;
  }
  // The texts come from beside the program itself, before --tool-dir moves
  // the program path.
  tavrecover::ToolTexts texts;
  CatchInterrupt();
  tavrecover::RunIo io{std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1, &g_interrupted,
                       texts.Source(), 100};
  return tavrecover::RunRecovery(options, io);
}
