#pragma once
// The recorder's top-level windows. Finding a window looks for a live window
// of a class (and title); sending a message waits until the recorder has
// handled it; posting does not wait.
//
// On Windows these are real top-level windows (FindWindowW, SendMessageW,
// PostMessageW); the owner's side keeps each window on a thread of its own.
// On POSIX a window with class C and title T is a Unix-domain socket that the
// recorder owns in a per-user window folder only that user can enter (mode
// 0700); an endpoint left behind by a dead recorder counts as no window.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The recorder's windows.
inline constexpr const char* kCoreWindowClass = "LM-WTQ62_CORE";
inline constexpr const char* kCoreWindowTitle = "tavcore4";
inline constexpr const char* kUiWindowClass = "LM-WTQ62_UI";
inline constexpr const char* kUiWindowTitle = "tav4";
inline constexpr const char* kClientUiWindowClass = "LM-WTQ62_UI_CLIENT";

// Window messages (the Windows values).
inline constexpr uint32_t kWmDestroy = 0x0002;

// Result codes of the operations below.
inline constexpr int kWindowOk = 0;
inline constexpr int kWindowNotFound = -1;
inline constexpr int kWindowIoError = -2;
inline constexpr int kWindowFolderUnsafe = -3;  // folder not ours or open to others

// The window folder: the setting when set, else $TAV4_WINDOW_DIR, else
// $XDG_RUNTIME_DIR/tav4-windows, else /tmp/tav4-<uid>. Windows has no such
// folder (windows live in the desktop's namespace): empty, and setting it
// does nothing.
std::string GetWindowFolder();
// Sets the folder (empty text returns to the environment and default).
void SetWindowFolder(const std::string& folder);

// A found window: the endpoint to talk to.
struct RecorderWindow {
  std::string windowClass;
  std::string title;
  std::string endpointPath;  // POSIX: the socket
  void* handle = nullptr;    // Windows: the window (HWND)
};

// Finds a live window of `windowClass`; `title` is compared when given.
std::optional<RecorderWindow> FindRecorderWindow(const std::string& windowClass,
                                                 const std::optional<std::string>& title);

// Sends a message and returns after the window has handled it; `result` is
// the window's answer. kWindowIoError when the recorder went away first
// (on Windows: kWindowNotFound when the window had gone before the call,
// kWindowIoError when the system refuses the message).
int SendWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam,
                      int64_t* result = nullptr);
// Posts a message without waiting for it to be handled (kWindowNotFound for
// a window that has gone, on Windows).
int PostWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam);

// A message received by a window. A sent message's sender waits until
// Reply (or until this object is destroyed, which answers 0).
class ReceivedMessage {
 public:
  ReceivedMessage() = default;
  ~ReceivedMessage();
  ReceivedMessage(ReceivedMessage&& other) noexcept;
  ReceivedMessage& operator=(ReceivedMessage&& other) noexcept;
  ReceivedMessage(const ReceivedMessage&) = delete;
  ReceivedMessage& operator=(const ReceivedMessage&) = delete;

  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  bool sent = false;  // the sender waits for the reply

  // Answers a sent message; does nothing for a posted one or a second time.
  // Returns when the sender has been given the answer.
  void Reply(int64_t result);

 private:
  friend class WindowEndpoint;
#ifdef _WIN32
  std::shared_ptr<struct PendingReply> m_pending;  // the window's thread waits on it
#else
  int m_connection = -1;
#endif
};

// The owner's side of a window (the recorder, or a fake of it).
class WindowEndpoint {
 public:
  // Creates the window's endpoint in the window folder (created 0700 when
  // missing). None when the folder is unsafe or a live window of the same
  // class and title exists; a stale endpoint is replaced. On Windows: a
  // hidden top-level window of that class and title.
  static std::unique_ptr<WindowEndpoint> Create(const std::string& windowClass, const std::string& title,
                                                int* error = nullptr);
  // Destroys the window: it can no longer be found, even while a sent
  // message taken from it waits for its answer.
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

#ifndef _WIN32
  // Descriptor that becomes readable when a message may be waiting.
  int Descriptor() const { return m_listener; }
#endif
  // Waits up to `timeoutMs` (-1 forever) for one message from a peer of the
  // same user; peers of other users and peers that send nothing valid are
  // dropped. False when the time is up. On Windows: a message sent from
  // another thread or posted to the window.
  bool Receive(ReceivedMessage& received, int timeoutMs);

  const std::string& WindowClass() const { return m_class; }

 private:
#ifdef _WIN32
  WindowEndpoint(std::shared_ptr<struct WindowState> state, std::string windowClass);
  std::shared_ptr<struct WindowState> m_state;  // shared with the window's thread
#else
  WindowEndpoint(int listener, std::string path, std::string windowClass);
  int m_listener;
  std::string m_path;
#endif
  std::string m_class;
};

}  // namespace platform
