#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Runs in the grandchild, after fork in a possibly multi-threaded process:
// only async-signal-safe calls until exec.
[[noreturn]] void ExecDetached(const char* path, char* const argv[]) {
  setsid();
  sigset_t none;
  sigemptyset(&none);
  // The forked child has one thread, and between fork and exec only
  // async-signal-safe calls are allowed: sigprocmask is one, pthread_sigmask not.
  sigprocmask(SIG_SETMASK, &none, nullptr);  // NOLINT(concurrency-mt-unsafe)
  // Keep only the standard descriptors, as a program started without
  // inherited handles would.
  close_range(3, ~0U, 0);
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

bool StartDetachedProgram(const std::string& path) {
  if (path.empty()) return false;
  // Everything the children need is prepared before fork.
  std::string program = path;
  char* argv[] = {program.data(), nullptr};

  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The middle process ends at once; the program is adopted by init, so
    // no zombie stays behind and nobody waits for it.
    pid_t grandchild = fork();
    if (grandchild == 0) ExecDetached(program.c_str(), argv);
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
