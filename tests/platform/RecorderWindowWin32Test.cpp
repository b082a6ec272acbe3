// The recorder's windows as real Windows windows: found by class and title,
// sent and posted to, against the fake recorder in a process of its own and
// against windows of this process.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/RecorderWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/win32/ChildProcess.h"
#include "tests/support/win32/FakeRecorder.h"

using namespace platform;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A failed call gives an empty string, so a bad handle shows up as a mismatch in the caller's
// comparison.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  return GetClassNameW(window, name, 256) > 0 ? name : L"";
}

// An empty title and a failed call look the same here.
std::wstring TitleOf(HWND window) {
  wchar_t title[256] = {};
  return GetWindowTextW(window, title, 256) > 0 ? title : L"";
}

// The fake recorder as "tavcore4.exe", started with the given options.
testsupport::FakeRecorderProcess StartRecorder(const testsupport::TempFolder& temp,
                                               std::vector<std::string> options) {
  return testsupport::FakeRecorderProcess(testsupport::BuiltProgram(RB_FAKE_RECORDER_FROM_TESTS), temp.path(),
                                          "recorder", std::move(options));
}

TEST(RecorderWindowWin32Test, FakeRecordersWindowsAreRealTopLevelWindowsOfItsProcess) {
  testsupport::TempFolder temp;
  auto recorder = StartRecorder(temp, {"--client"});
  ASSERT_TRUE(recorder.Ready());
  const struct {
    const char* windowClass;
    const char* title;
  } kWindows[] = {{kCoreWindowClass, kCoreWindowTitle}, {kUiWindowClass, kUiWindowTitle}};
  for (const auto& expected : kWindows) {
    SCOPED_TRACE(expected.windowClass);
    auto found = FindRecorderWindow(expected.windowClass, std::string(expected.title));
    ASSERT_TRUE(found);
    HWND window = static_cast<HWND>(found->handle);
    EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
    EXPECT_EQ(ClassOf(window), win32::Widen(expected.windowClass));
    EXPECT_EQ(TitleOf(window), win32::Widen(expected.title));
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(owner, recorder.Process().Id());
    EXPECT_FALSE(IsWindowVisible(window));
  }
  // The client-mode window counts whatever its title; titles are compared whole.
  EXPECT_TRUE(FindRecorderWindow(kClientUiWindowClass, std::nullopt));
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::string("tavcore")));
  EXPECT_FALSE(FindRecorderWindow("LM-WTQ62", std::nullopt));
}

TEST(RecorderWindowWin32Test, SentDestroyReturnsAfterTheRecorderHasClosed) {
  testsupport::TempFolder temp;
  auto recorder = StartRecorder(temp, {"--only", "core", "--delay-ms", "300"});
  ASSERT_TRUE(recorder.Ready());
  auto core = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(core);
  int64_t result = -1;
  EXPECT_EQ(SendWindowMessage(*core, kWmDestroy, 0, 0, &result), kWindowOk);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Has(recorder.Record(), "received LM-WTQ62_CORE message=2 wparam=0 lparam=0 sent\nclosed"));
  // Its window went before the answer came.
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::nullopt));
  EXPECT_EQ(recorder.Process().WaitForExit(), 0);
  // The window that has gone can no longer be sent or posted to.
  EXPECT_EQ(SendWindowMessage(*core, kWmDestroy, 0, 0), kWindowNotFound);
  EXPECT_EQ(PostWindowMessage(*core, kWmDestroy, 0, 0), kWindowNotFound);
}

TEST(RecorderWindowWin32Test, PostedDestroyDoesNotWaitForTheRecorder) {
  testsupport::TempFolder temp;
  auto recorder = StartRecorder(temp, {"--only", "core", "--delay-ms", "2000"});
  ASSERT_TRUE(recorder.Ready());
  auto core = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(core);
  EXPECT_EQ(PostWindowMessage(*core, kWmDestroy, 0, 0), kWindowOk);
  EXPECT_FALSE(Has(recorder.Record(), "closed"));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return Has(recorder.Record(), "closed"); }));
  EXPECT_TRUE(Has(recorder.Record(), "message=2 wparam=0 lparam=0 posted"));
  EXPECT_EQ(recorder.Process().WaitForExit(), 0);
}

// Windows of this process, answered by the test itself.
TEST(RecorderWindowWin32Test, SenderWaitsForTheOwnersAnswer) {
  auto window = WindowEndpoint::Create(kUiWindowClass, kUiWindowTitle);
  ASSERT_TRUE(window);
  auto found = FindRecorderWindow(kUiWindowClass, std::string(kUiWindowTitle));
  ASSERT_TRUE(found);
  int64_t result = 0;
  // The send blocks until the window's owner replies, and the owner is this thread, so it has to
  // run on another one. Without launch::async it might be deferred until get(), and Receive would
  // wait in vain.
  auto sender =
      std::async(std::launch::async, [&] { return SendWindowMessage(*found, 0x0010, 7, -3, &result); });
  ReceivedMessage message;
  ASSERT_TRUE(window->Receive(message, 10000));
  EXPECT_EQ(message.message, 0x0010u);
  EXPECT_EQ(message.wParam, 7u);
  // The negative value shows that lParam keeps its sign on the way.
  EXPECT_EQ(message.lParam, -3);
  EXPECT_TRUE(message.sent);
  // Taking the message is not enough to free the sender, which waits for Reply.
  EXPECT_EQ(sender.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  message.Reply(42);
  EXPECT_EQ(sender.get(), kWindowOk);
  EXPECT_EQ(result, 42);

  // A post needs no reply, so this thread can make it itself and take the message afterwards.
  ASSERT_EQ(PostWindowMessage(*found, kWmDestroy, 5, 6), kWindowOk);
  ASSERT_TRUE(window->Receive(message, 10000));
  EXPECT_FALSE(message.sent);
  EXPECT_EQ(message.message, kWmDestroy);
  EXPECT_EQ(message.lParam, 6);
  EXPECT_FALSE(window->Receive(message, 100));  // nothing else arrived
}

TEST(RecorderWindowWin32Test, WindowClosedBeforeItAnswersIsGoneWhileTheSenderWaits) {
  auto window = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
  ASSERT_TRUE(window);
  auto found = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(found);
  auto sender = std::async(std::launch::async, [&] { return SendWindowMessage(*found, kWmDestroy, 0, 0); });
  ReceivedMessage message;
  ASSERT_TRUE(window->Receive(message, 10000));
  // The window goes while its message is taken but unanswered. The message must be able to reply
  // without the window, since the sender gets its answer only from the Reply below.
  window.reset();
  // The window can no longer be found, although its last sender is still waiting.
  EXPECT_FALSE(FindRecorderWindow(kCoreWindowClass, std::nullopt));
  EXPECT_EQ(sender.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  message.Reply(0);
  EXPECT_EQ(sender.get(), kWindowOk);
}

TEST(RecorderWindowWin32Test, OwnerThatLeavesASenderUnansweredLetsItGo) {
  auto window = WindowEndpoint::Create(kCoreWindowClass, kCoreWindowTitle);
  ASSERT_TRUE(window);
  auto found = FindRecorderWindow(kCoreWindowClass, std::string(kCoreWindowTitle));
  ASSERT_TRUE(found);
  int64_t result = -1;
  auto sender =
      std::async(std::launch::async, [&] { return SendWindowMessage(*found, 0x0400, 1, 2, &result); });
  // The message waits in the window, taken by nobody, until the window goes.
  Sleep(300);
  // The sleep makes it likely, but not certain, that the message has arrived by now. On a slow
  // machine the window may go first, which is why two results are accepted below.
  window.reset();
  ASSERT_EQ(sender.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const int rc = sender.get();
  // Let go with 0, or told the window had gone when it went first.
  EXPECT_TRUE(rc == kWindowOk || rc == kWindowNotFound) << rc;
  // The result is checked only when the message was delivered; otherwise there was no answer to
  // store.
  if (rc == kWindowOk) {
    EXPECT_EQ(result, 0);
  }
}

TEST(RecorderWindowWin32Test, OneWindowOfAClassAndTitleAndJapaneseTitlesKeepTheirText) {
  const std::string title = "\xE9\x8C\xB2\xE7\x94\xBB client";  // "録画 client"
  auto client = WindowEndpoint::Create(kClientUiWindowClass, title);
  ASSERT_TRUE(client);
  int error = 0;
  // The first window still exists, so the same class and title are refused, and the reason comes
  // back through the error pointer.
  EXPECT_FALSE(WindowEndpoint::Create(kClientUiWindowClass, title, &error));
  EXPECT_EQ(error, kWindowIoError);
  auto found = FindRecorderWindow(kClientUiWindowClass, title);
  ASSERT_TRUE(found);
  // Compares with the UTF-16 text, so a title whose UTF-8 bytes were taken for another encoding
  // would fail here.
  EXPECT_EQ(TitleOf(static_cast<HWND>(found->handle)), L"\u9332\u753B client");
  // The first window must go before the last Create, which would be refused otherwise.
  client.reset();
  EXPECT_FALSE(FindRecorderWindow(kClientUiWindowClass, std::nullopt));
  // A second window of the same class may follow the first.
  EXPECT_TRUE(WindowEndpoint::Create(kClientUiWindowClass, title));
}

}  // namespace
