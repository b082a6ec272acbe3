// tavrecover: rebuilds the index databases of a save folder from the command
// line, with the same recovery run as Rebuild4 but without a window.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "tools/tavrecover/TavRecoverOptions.h"
#include "tools/tavrecover/TavRecoverRun.h"
#include "tools/tavrecover/TavRecoverTexts.h"

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// When the first signal arrived (CLOCK_MONOTONIC, milliseconds).
std::atomic<long long> g_firstSignalMs{0};
static_assert(std::atomic<long long>::is_always_lock_free, "set from a signal handler");

// A second signal within this time counts as the first one again.
constexpr long long kSameSignalMs = 1000;

long long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The first Ctrl-C or SIGTERM asks the run to cancel, which puts the day in
// work back as it was. A later one ends the program at once. One arriving
// within a second of the first is the same request delivered twice, not a
// second one: `timeout` sends its SIGTERM to the program and then to its
// whole process group, and a Ctrl-C reaches every program of a pipeline.
// Telling them apart by time rather than by kind keeps a deliberate second
// Ctrl-C working and never lets a doubled delivery skip the clean-up.
void OnStopSignal(int signalNumber) {
  const long long now = MonotonicMs();
  if (!g_interrupted.exchange(true)) {
    g_firstSignalMs = now;
    return;
  }
  if (now - g_firstSignalMs.load() < kSameSignalMs) return;
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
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
  CatchStopSignals();
  tavrecover::RunIo io{std::cout,      std::cerr,      ::isatty(STDOUT_FILENO) == 1,
                       &g_interrupted, texts.Source(), 100};
  return tavrecover::RunRecovery(options, io);
}
