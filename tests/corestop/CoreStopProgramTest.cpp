// CoreStop4 as a process, without a display: the message box text goes to
// the standard output and the core is closed all the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include "tests/corestop/CoreStopTestSupport.h"

using namespace testsupport;

namespace {

struct ProgramResult {
  int exitCode = -1;
  std::vector<std::string> lines;  // standard output
};

// Runs `program` with no arguments and collects its output; gives up (and
// ends it) after a generous wait, so a program that blocks fails the test.
ProgramResult RunProgram(const fs::path& program) {
  ProgramResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return result;
  }
  std::string output;
  pollfd waiting{fds[0], POLLIN, 0};
  while (poll(&waiting, 1, 30000) > 0) {
    char buffer[256];
    ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  kill(pid, SIGKILL);  // only matters when it still runs after the wait
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  size_t start = 0;
  for (size_t end = 0; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    result.lines.push_back(output.substr(start, end - start));
  if (start < output.size()) result.lines.push_back(output.substr(start));
  return result;
}

class CoreStopProgram : public ::testing::Test {
 protected:
  void StartRecorder() {
    m_recorder = std::make_unique<FakeRecorderProcess>(m_session.Root());
    ASSERT_TRUE(m_recorder->Start());
  }

  IsolatedSession m_session;
  std::unique_ptr<FakeRecorderProcess> m_recorder;
};

}  // namespace

TEST_F(CoreStopProgram, ClosesTheCoreInTheLanguageOfTheSetting) {
  struct Case {
    Setting setting;
    int32_t value;
    const char* library;
  };
  const Case cases[] = {
      {Setting::NoValue, 0, "CoreStop4jpn.dll"},
      {Setting::NoKey, 0, "CoreStop4enu.dll"},
      {Setting::Value, 1, "CoreStop4jpn.dll"},
      {Setting::Value, 12, "CoreStop4enu.dll"},
  };
  for (const Case& c : cases) {
    IsolatedSession session;
    WriteLanguageSetting(c.setting, c.value);
    FakeRecorderProcess recorder(session.Root());
    ASSERT_TRUE(recorder.Start());
    ProgramResult result = RunProgram(CORESTOP_PATH);
    SCOPED_TRACE(c.library);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.lines, std::vector<std::string>{LibraryText(c.library, 105)});
    ASSERT_TRUE(recorder.WaitForExit(10000));
    EXPECT_TRUE(recorder.ClosedByPostedDestroy());
  }
}

TEST_F(CoreStopProgram, MissingLibraryGivesExitCodeOneAndStillClosesTheCore) {
  WriteLanguageSetting(Setting::Value, 2);
  // A copy of the program in a folder without its language libraries.
  fs::path lonely = m_session.Root() / "CoreStop4";
  fs::copy_file(CORESTOP_PATH, lonely);
  StartRecorder();
  ProgramResult result = RunProgram(lonely);
  EXPECT_EQ(result.exitCode, 1);
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(result.lines[0], "LoadLibrary CoreStop4enu.dll err");
  ASSERT_TRUE(m_recorder->WaitForExit(10000));
  EXPECT_TRUE(m_recorder->ClosedByPostedDestroy());
}

TEST_F(CoreStopProgram, WithoutRecorderItSaysNothing) {
  WriteLanguageSetting(Setting::Value, 2);
  ProgramResult result = RunProgram(CORESTOP_PATH);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.lines.empty());
}
