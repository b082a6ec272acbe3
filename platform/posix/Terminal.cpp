// The terminal on POSIX: isatty, and SIGINT and SIGTERM through sigaction.
#include "platform/Terminal.h"

#include <signal.h>
#include <unistd.h>

#include <ctime>

namespace platform {
namespace {

std::atomic<bool>* g_requested = nullptr;
// When the first request arrived (CLOCK_MONOTONIC, milliseconds).
std::atomic<long long> g_firstRequestMs{0};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<long long>::is_always_lock_free, "set from a signal handler");

// A second request within this time counts as the first one again.
constexpr long long kSameRequestMs = 1000;

long long MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OnStopSignal(int signalNumber) {
  const long long now = MonotonicMs();
  if (!g_requested->exchange(true)) {
    g_firstRequestMs = now;
    return;
  }
  if (now - g_firstRequestMs.load() < kSameRequestMs) return;
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void CatchStopRequests(std::atomic<bool>& requested) {
  g_requested = &requested;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace platform
