#include "platform/ShellOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PathSeparator.h"

namespace platform {
namespace {

// A MIME type or desktop-file name is one short line; more is not an answer.
constexpr size_t kMaxQueryOutput = 4096;

// Closes a file descriptor on every path out of a scope.
class FdGuard {
 public:
  explicit FdGuard(int fd = -1) : m_nFd(fd) {}
  ~FdGuard() { Reset(); }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Get() const { return m_nFd; }
  void Reset() {
    if (m_nFd >= 0) close(m_nFd);
    m_nFd = -1;
  }

 private:
  int m_nFd;
};

// Full path of an executable found on PATH; empty when there is none.
std::string FindProgramOnPath(const std::string& name) {
  const char* pathList = std::getenv("PATH");
  if (pathList == nullptr) return {};
  std::string list(pathList);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    if (!folder.empty()) {
      std::string candidate = JoinPath(folder, name);
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::vector<char*> MakeArgv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs a program to its end and returns the first line of its standard
// output; empty when it fails or says nothing.
std::string RunForFirstLine(const std::string& program, std::vector<std::string> args) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  FdGuard readEnd(pipeFds[0]);
  FdGuard writeEnd(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return {};
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv = MakeArgv(args);
  pid_t pid = -1;
  int spawnResult = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  writeEnd.Reset();
  if (spawnResult != 0) return {};

  std::string output;
  char buffer[512];
  for (;;) {
    ssize_t n = read(readEnd.Get(), buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output.size() < kMaxQueryOutput)
      output.append(buffer, static_cast<size_t>(n));  // keep draining, so the child never blocks
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  size_t lineEnd = output.find_first_of("\r\n");
  if (lineEnd != std::string::npos) output.resize(lineEnd);
  while (!output.empty() && (output.back() == ' ' || output.back() == '\t')) output.pop_back();
  return output;
}

// True when the desktop names an application for the file's MIME type.
bool HasAssociatedApplication(const std::string& absolutePath) {
  std::string xdgMime = FindProgramOnPath("xdg-mime");
  if (xdgMime.empty()) return false;
  std::string mimeType = RunForFirstLine(xdgMime, {"xdg-mime", "query", "filetype", absolutePath});
  if (mimeType.empty()) return false;
  return !RunForFirstLine(xdgMime, {"xdg-mime", "query", "default", mimeType}).empty();
}

// Starts the opener in a grandchild, so nothing is left to wait for: the
// intermediate child ends at once and the opener belongs to init.
bool StartDetached(const std::string& program, std::vector<std::string> args) {
  std::vector<char*> argv = MakeArgv(args);  // built before fork: the child only calls safe functions
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      setsid();
      int devNull = open("/dev/null", O_RDONLY);
      if (devNull >= 0) dup2(devNull, STDIN_FILENO);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakeAbsolute(const std::string& path) {
  if (!path.empty() && path.front() == kPathSeparator) return path;
  char buffer[4096];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return path;
  return JoinPath(buffer, path);
}

}  // namespace

int ShellOpen(const std::string& path) {
  if (path.empty()) return kShellOpenFileNotFound;
  std::string absolutePath = MakeAbsolute(path);
  struct stat st {};
  if (stat(absolutePath.c_str(), &st) != 0)
    return errno == EACCES ? kShellOpenAccessDenied : kShellOpenFileNotFound;
  if (!HasAssociatedApplication(absolutePath)) return kShellOpenNoAssociation;
  std::string xdgOpen = FindProgramOnPath("xdg-open");
  if (xdgOpen.empty()) return kShellOpenNoAssociation;
  // The path is one argument of its own: nothing in it is read by a shell.
  if (!StartDetached(xdgOpen, {"xdg-open", absolutePath})) return kShellOpenOutOfResources;
  return kShellOpenStarted;
}

}  // namespace platform
