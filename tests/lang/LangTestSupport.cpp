/*
 * Implements the file, environment and child process helpers of these tests. ScopedEnv and
 * FakeRecorder undo their effect in the destructor, so a test that leaves early still restores the
 * variable and reaps its child. FakeRecorder learns that its child is up by polling a ready file
 * through WaitUntil.
 */
#include "tests/lang/LangTestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
  // Copied before the change, because setenv may invalidate the pointer from getenv. A variable
  // set to empty text is kept apart from one that was unset.
  if (const char* previous = std::getenv(name)) m_previous = previous;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (m_previous) {
    setenv(m_name.c_str(), m_previous->c_str(), 1);
  } else {
    unsetenv(m_name.c_str());
  }
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::string ReadAllFiles(const std::string& folder) {
  std::string all;
  std::error_code error;
  std::vector<std::string> names;
  // The error code keeps a missing folder from throwing; the result is then empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) all += ReadFile(name);
  return all;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the clock, so even a timeout of 0 gives it one try.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

FakeRecorder::FakeRecorder(const std::string& record, const std::vector<std::string>& arguments) {
  std::string ready = record + ".ready";
  std::vector<std::string> all = {RB_FAKERECORDER, "--record",      record, "--ready",
                                  ready,           "--lifetime-ms", "30000"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of `all`, which must not change until the child has
  // started.
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  m_pid = fork();  // NOLINT(cppcoreguidelines-prefer-member-initializer): once the arguments are ready
  if (m_pid == 0) {
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  m_ready = m_pid > 0 && WaitUntil([&] { return !ReadFile(ready).empty(); });
}

int FakeRecorder::WaitForExit() {
  if (m_pid <= 0) return -1;
  int status = 0;
  pid_t done = waitpid(m_pid, &status, 0);
  // Once reaped, the process id may be reused; clearing it keeps the destructor from signalling a
  // stranger.
  m_pid = -1;
  // Death by a signal gives -1, like a failed wait.
  return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FakeRecorder::~FakeRecorder() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

}  // namespace testsupport
