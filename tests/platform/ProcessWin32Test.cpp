// Processes under Windows: the single-instance mutex between two processes,
// and programs started without this process's handles.
#include <gtest/gtest.h>

#include <string>

#include "platform/NamedLock.h"
#include "platform/Process.h"
#include "platform/RecorderWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/win32/ChildProcess.h"

using namespace platform;
using testsupport::BuiltProgram;
using testsupport::ChildProcess;

namespace {

const char kLockName[] = "Global\\KorvaneRebuild4Mutex-RbProcessTest";
// The child gets these event names as arguments, and the fixture creates the events from wide
// literals with the same text, so both spellings must change together.
const char kReadyEvent[] = "RbProbeLockReady";
const char kReleaseEvent[] = "RbProbeLockRelease";

std::string Probe() { return BuiltProgram("win32_probe.exe"); }

// Polls every 50 ms and checks once more after the loop, so a condition that comes true during the
// last sleep still counts. Even a limit of 0 gives one check.
bool WaitUntil(bool (*condition)(const std::string&), const std::string& argument, DWORD limitMs = 20000) {
  for (DWORD waited = 0; waited < limitMs; waited += 50) {
    if (condition(argument)) return true;
    Sleep(50);
  }
  return condition(argument);
}

// A holder in another process that keeps the lock until told to let go.
class NamedLockAcrossProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_ready.valid() && m_release.valid());
    m_holder = std::make_unique<ChildProcess>(
        Probe(), std::vector<std::string>{"hold-lock", kLockName, kReadyEvent, kReleaseEvent});
    ASSERT_TRUE(m_holder->Started());
    // Without this wait a test could ask for the lock before the holder has taken it.
    ASSERT_EQ(WaitForSingleObject(m_ready.get(), 20000), WAIT_OBJECT_0);
  }

  // Both events are manual-reset and start unset. Once set they stay set, so it does not matter
  // whether the other process is already waiting. As members they exist before SetUp starts the
  // child that uses their names.
  win32::UniqueHandle m_ready{CreateEventW(nullptr, TRUE, FALSE, L"RbProbeLockReady")};
  win32::UniqueHandle m_release{CreateEventW(nullptr, TRUE, FALSE, L"RbProbeLockRelease")};
  std::unique_ptr<ChildProcess> m_holder;
};

TEST_F(NamedLockAcrossProcesses, SecondProcessIsRefusedUntilTheHolderLetsGo) {
  bool held = false;
  EXPECT_EQ(CreateNamedLock(kLockName, &held), nullptr);
  EXPECT_TRUE(held);

  SetEvent(m_release.get());
  // The exit must come before the next attempt, since setting the event only asks the holder to
  // let go.
  EXPECT_EQ(m_holder->WaitForExit(), 0);
  std::unique_ptr<NamedLock> mine = CreateNamedLock(kLockName, &held);
  EXPECT_NE(mine, nullptr);
  EXPECT_FALSE(held);
}

TEST_F(NamedLockAcrossProcesses, HolderThatIsKilledLeavesTheLockFree) {
  bool held = false;
  EXPECT_EQ(CreateNamedLock(kLockName, &held), nullptr);
  // The release event is never set here. Windows closes the handles of a process that ends, and
  // that alone must free the name.
  m_holder->Kill();
  EXPECT_NE(CreateNamedLock(kLockName, &held), nullptr);
  EXPECT_FALSE(held);
}

bool FileHasText(const std::string& path) { return !testsupport::ReadFile(path).empty(); }

TEST(ProcessWin32Test, StartedProgramGetsNoHandleOfOurs) {
  // An inheritable, set event: a child that inherited it would see it signalled.
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  win32::UniqueHandle event(CreateEventW(&inheritable, TRUE, TRUE, nullptr));
  ASSERT_TRUE(event.valid());
  testsupport::TempFolder temp;
  // The child learns the handle's number as decimal text from the environment it inherits, so this
  // must be set before either program starts. The number refers to this event in the child only if
  // the handle was inherited.
  SetEnvironmentVariableW(L"RB_PROBE_HANDLE",
                          std::to_wstring(reinterpret_cast<uintptr_t>(event.get())).c_str());

  // The probe does notice an inherited handle when one is passed on...
  const std::string controlRecord = temp / "control.txt";
  SetEnvironmentVariableW(L"RB_PROBE_RECORD", win32::Widen(controlRecord).c_str());
  ChildProcess control(Probe(), {}, true);
  // This control run gives the later "not inherited" its meaning: without it, a probe that could
  // not detect handles at all would pass too.
  ASSERT_EQ(control.WaitForExit(), 0);
  EXPECT_EQ(testsupport::ReadFile(controlRecord), "inherited");

  // ...and a program started for the recorder gets none.
  const std::string record = temp / "started.txt";
  SetEnvironmentVariableW(L"RB_PROBE_RECORD", win32::Widen(record).c_str());
  ASSERT_TRUE(StartDetachedProgram(Probe()));
  // StartDetachedProgram gives back no process to wait for, so the test polls until the record has
  // text.
  EXPECT_TRUE(WaitUntil(FileHasText, record));
  EXPECT_EQ(testsupport::ReadFile(record), "not inherited");

  // Passing null removes the variables, so programs started by later tests do not see them.
  SetEnvironmentVariableW(L"RB_PROBE_HANDLE", nullptr);
  SetEnvironmentVariableW(L"RB_PROBE_RECORD", nullptr);
}

// The unused string parameter is there to fit the function pointer that WaitUntil takes.
bool CoreWindowExists(const std::string&) {
  return FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle)).has_value();
}

TEST(ProcessWin32Test, RecorderExecutableStartsWithoutArgumentsAndOpensItsWindows) {
  testsupport::TempFolder temp;
  const std::string record = temp / "recorder.txt";
  // The program is started without arguments, so its settings go through the environment. A child
  // gets its copy when it is created, which is why the variables can be cleared right after the
  // start.
  SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LOG", win32::Widen(record).c_str());
  SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LIFETIME_MS", L"20000");
  ASSERT_TRUE(StartDetachedProgram(BuiltProgram(RB_FAKE_RECORDER_FROM_TESTS)));
  SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LOG", nullptr);
  SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LIFETIME_MS", nullptr);

  ASSERT_TRUE(WaitUntil(CoreWindowExists, {}));
  // rfind with position 0 can match only at the start, so this tests that the record begins with
  // the line.
  EXPECT_EQ(testsupport::ReadFile(record).rfind("start tavcore4.exe args=0\n", 0), 0u);
  auto core = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(core);
  // The send returns after the recorder has handled the message, so "closed" can be looked for in
  // the record without polling.
  EXPECT_EQ(SendWindowMessage(*core, kWmDestroy, 0, 0), kWindowOk);
  EXPECT_NE(testsupport::ReadFile(record).find("closed"), std::string::npos);
  EXPECT_FALSE(FindRecorderWindow(kUiWindowClass, std::nullopt));
}

}  // namespace
