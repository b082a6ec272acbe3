// The recorder's windows and executables, against the fake recorder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ProgramPath.h"
#include "platform/RecorderWindow.h"
#include "recovery/app/RecorderApp.h"
#include "tests/lang/LangTestSupport.h"

using testsupport::FakeRecorder;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using namespace platform;

namespace {

// True when the part occurs anywhere in the text, so a record may hold other lines before and
// after the one a test looks for.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Gives each test an empty window folder of its own, because the test process and the fake
// recorders find each other's windows through endpoints in that folder. Without it a window left
// by one test could be found by the next.
class RecorderInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::MakeFolder(m_windows);
    // Only the owner may enter. The window functions refuse a folder with wider bits, as the test
    // with mode 0755 below shows.
    chmod(m_windows.c_str(), 0700);
    SetWindowFolder(m_windows);
  }
  void TearDown() override {
    // Both settings belong to the process and not to the fixture, so they would carry over into
    // the next test.
    SetWindowFolder("");
    SetModuleFilePathForTesting("");
  }

  // The order of these members matters: m_windows is built from m_root, and m_windowEnv from
  // m_windows.
  TempFolder m_root;
  std::string m_windows = m_root / "windows";
  // Started fake recorders find the same folder through the environment.
  ScopedEnv m_windowEnv{"TAV4_WINDOW_DIR", m_windows};
};

}  // namespace

TEST_F(RecorderInterface, StopSendsDestroyToCoreAndUserInterface) {
  std::string coreRecord = m_root / "core.txt", uiRecord = m_root / "ui.txt";
  // The delay gives the checks after StopRecorder their meaning: a stop that did not wait would
  // read the record before "closed" is in it.
  FakeRecorder core(coreRecord, {"--only", "core", "--delay-ms", "200"});
  FakeRecorder ui(uiRecord, {"--only", "ui"});
  ASSERT_TRUE(core.Ready() && ui.Ready());
  ASSERT_TRUE(FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle)));

  StopRecorder(false);
  // The send returned only after the recorder had handled the message.
  EXPECT_TRUE(Has(ReadFile(coreRecord), "received LM-WTQ62_CORE message=2 wparam=0 lparam=0 sent\nclosed"));
  EXPECT_TRUE(Has(ReadFile(uiRecord), "received LM-WTQ62_UI message=2 wparam=0 lparam=0 sent\nclosed"));
  EXPECT_EQ(core.WaitForExit(), 0);
  EXPECT_EQ(ui.WaitForExit(), 0);
  // Without a title any window of the class would match, so this proves that no core window is
  // left.
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::nullopt));
  StopRecorder(false);  // no windows: nothing happens
}

TEST_F(RecorderInterface, AutomodeStopsOnlyTheCore) {
  std::string coreRecord = m_root / "core.txt", uiRecord = m_root / "ui.txt";
  FakeRecorder core(coreRecord, {"--only", "core"});
  FakeRecorder ui(uiRecord, {"--only", "ui"});
  ASSERT_TRUE(core.Ready() && ui.Ready());
  // True limits the stop to the core. The user interface must neither get a message nor lose its
  // window.
  StopRecorder(true);
  EXPECT_TRUE(Has(ReadFile(coreRecord), "closed"));
  EXPECT_FALSE(Has(ReadFile(uiRecord), "received"));
  EXPECT_TRUE(FindRecorderWindow(kUiWindowClass, std::string(kUiWindowTitle)));
}

TEST_F(RecorderInterface, PostDoesNotWaitForTheRecorder) {
  std::string record = m_root / "core.txt";
  // Three seconds of handling leave room to read the record before "closed" is written, even on a
  // slow machine.
  FakeRecorder recorder(record, {"--delay-ms", "3000"});
  ASSERT_TRUE(recorder.Ready());
  auto core = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(core);
  EXPECT_EQ(PostWindowMessage(*core, kWmDestroy, 0, 0), kWindowOk);
  // The recorder is still busy with the message when the post has returned.
  EXPECT_FALSE(Has(ReadFile(record), "closed"));
  // Waiting for the end also proves that the posted message was handled, and the record then marks
  // it as posted, not sent.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return Has(ReadFile(record), "closed"); }));
  EXPECT_TRUE(Has(ReadFile(record), "message=2 wparam=0 lparam=0 posted"));
}

TEST_F(RecorderInterface, WindowsAreFoundByClassAndTitle) {
  auto core = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
  auto client = WindowEndpoint::Create(kClientUiWindowClass, "Remote / client 1");
  ASSERT_TRUE(core && client);
  EXPECT_TRUE(FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle)));
  // A title that is given must match as well as the class.
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::string("other title")));
  // The client window has its own class and does not count as the user interface window.
  EXPECT_FALSE(FindRecorderWindow(kUiWindowClass, std::nullopt));
  // The core class is a prefix of neither window class that is not it.
  EXPECT_FALSE(FindRecorderWindow("LM-WTQ62", std::nullopt));
  // Client mode follows from an open window of the client class: it ends as soon as that window is
  // closed below.
  EXPECT_TRUE(IsRecorderInClientMode());
  EXPECT_FALSE(WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle));  // already open
  client.reset();
  EXPECT_FALSE(IsRecorderInClientMode());
}

TEST_F(RecorderInterface, StaleEndpointOfADeadRecorderIsNoWindow) {
  pid_t child = fork();
  if (child == 0) {
    // Dies without closing its window: the endpoint stays behind.
    auto window = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
    // _exit runs no destructors, so the window is never closed. Status 1 tells the parent that
    // there was no window to leave behind.
    _exit(window ? 0 : 1);
  }
  int status = 0;
  // The child must be dead before the search, or its window would still be a live one.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle)));
  StopRecorder(true);  // does not block on the stale endpoint
  // A new recorder takes the place over.
  auto window = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
  EXPECT_TRUE(window);
  EXPECT_TRUE(FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle)));
}

TEST_F(RecorderInterface, FolderOthersCanEnterIsNotTrusted) {
  auto window = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
  ASSERT_TRUE(window);
  // Others may now list and enter the folder. The window made before is still open, but neither
  // the search nor a new window accepts the folder.
  chmod(m_windows.c_str(), 0755);
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::nullopt));
  int error = 0;
  EXPECT_FALSE(WindowEndpoint::Create(kUiWindowClass, kUiWindowTitle, &error));
  EXPECT_EQ(error, kWindowFolderUnsafe);
  // Closes the folder again before the window goes at the end of the test.
  chmod(m_windows.c_str(), 0700);
}

TEST_F(RecorderInterface, SendWaitsForTheAnswerAndPostedMessagesAreMarked) {
  auto window = WindowEndpoint::Create(kUiWindowClass, kUiWindowTitle);
  ASSERT_TRUE(window);
  auto found = FindRecorderWindow(kUiWindowClass, std::string(kUiWindowTitle));
  ASSERT_TRUE(found);
  pid_t child = fork();
  if (child == 0) {
    // Closes only the child's inherited copy of the descriptor; the parent goes on receiving with
    // its own.
    close(window->Descriptor());  // the sender is another process than the window
    int64_t result = 0;
    int rc = SendWindowMessage(*found, 0x0010, 7, -3, &result);
    // Assertions in the child would not reach the test, so the exit status carries the result: 0
    // only if the send succeeded and the answer was 42.
    _exit(rc == kWindowOk && result == 42 ? 0 : 1);
  }
  ReceivedMessage message;
  bool received = window->Receive(message, 10000);
  // A child still waiting for its answer might never end, and the assertion on the next line
  // leaves the test without collecting it.
  if (!received) kill(child, SIGKILL);
  ASSERT_TRUE(received);
  EXPECT_EQ(message.message, 0x0010u);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.lParam, -3);
  EXPECT_TRUE(message.sent);
  // The sender is still waiting: it has not ended.
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0);
  // The answer releases the sender, which gets 42 in its result and can then exit.
  message.Reply(42);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // A post needs no second process: it returns without an answer, so the same thread can receive
  // the message afterwards.
  ASSERT_EQ(PostWindowMessage(*found, kWmDestroy, 0, 0), kWindowOk);
  ASSERT_TRUE(window->Receive(message, 10000));
  EXPECT_FALSE(message.sent);
}

TEST_F(RecorderInterface, RestartStartsTheExecutableOfTheToolFolderDetached) {
  // The executables are looked for in the folder of this program path.
  SetModuleFilePathForTesting(std::string(RB_FAKE_RECORDER_FOLDER) + "/Rebuild4");
  const struct {
    bool coreOnly;
    const char* started;
    const char* windowClass;
  } kCases[] = {{true, "start tavcore4.exe args=0", kCoreWindowClass},
                {false, "start tav4.exe args=0", kUiWindowClass}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.started);
    std::string record = m_root / (std::string(c.started) + ".txt");
    // The recorder is started without arguments, as args=0 in the expected text shows, so its
    // settings can only reach it through the inherited environment.
    ScopedEnv log("TAV4_FAKE_RECORDER_LOG", record);
    ScopedEnv lifetime("TAV4_FAKE_RECORDER_LIFETIME_MS", "20000");
    RestartRecorder(c.coreOnly);
    // A detached start returns before the program has opened its window, so the test has to wait
    // for it.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return FindRecorderWindow(c.windowClass, std::nullopt).has_value(); }));
    EXPECT_TRUE(Has(ReadFile(record), c.started));
    // The program is not our child, so no zombie can be left behind.
    errno = 0;
    // With WNOHANG a running child would give 0 and a zombie its process id. Only a process
    // without children gets -1 and ECHILD.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Ends this recorder before the next case starts another one.
    StopRecorder(false);
    EXPECT_TRUE(Has(ReadFile(record), "closed"));
  }
}

TEST_F(RecorderInterface, RestartOfAMissingExecutableIsSilent) {
  TempFolder empty;
  SetModuleFilePathForTesting(empty / "Rebuild4");
  RestartRecorder(true);
  RestartRecorder(false);
  errno = 0;
  // RestartRecorder returns no result, so the test can only check that the failed starts left no
  // child behind.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}
