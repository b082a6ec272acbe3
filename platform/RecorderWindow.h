#pragma once
// The recorder's top-level windows. On POSIX a window with class C and title
// T is a Unix-domain socket that the recorder owns in a per-user window
// folder only that user can enter (mode 0700). Finding a window looks for a
// live endpoint there; sending a message waits until the recorder has
// handled it; posting does not wait. An endpoint left behind by a dead
// recorder counts as no window.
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
// $XDG_RUNTIME_DIR/tav4-windows, else /tmp/tav4-<uid>.
std::string GetWindowFolder();
// Sets the folder (empty text returns to the environment and default).
void SetWindowFolder(const std::string& folder);

// A found window: the endpoint to talk to.
struct RecorderWindow {
  std::string windowClass;
  std::string title;
  std::string endpointPath;
};

// Finds a live window of `windowClass`; `title` is compared when given.
std::optional<RecorderWindow> FindRecorderWindow(const std::string& windowClass,
                                                 const std::optional<std::string>& title);

// Sends a message and returns after the window has handled it; `result` is
// the window's answer. kWindowIoError when the recorder went away first.
int SendWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam,
                      int64_t* result = nullptr);
// Posts a message without waiting for it to be handled.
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
  void Reply(int64_t result);

 private:
  friend class WindowEndpoint;
  int m_connection = -1;
};

// The owner's side of a window (the recorder, or a fake of it).
class WindowEndpoint {
 public:
  // Creates the window's endpoint in the window folder (created 0700 when
  // missing). None when the folder is unsafe or a live window of the same
  // class and title exists; a stale endpoint is replaced.
  static std::unique_ptr<WindowEndpoint> Create(const std::string& windowClass, const std::string& title,
                                                int* error = nullptr);
  ~WindowEndpoint();  // destroys the window: the endpoint disappears
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  // Descriptor that becomes readable when a message may be waiting.
  int Descriptor() const { return m_listener; }
  // Waits up to `timeoutMs` (-1 forever) for one message from a peer of the
  // same user; peers of other users and peers that send nothing valid are
  // dropped. False when the time is up.
  bool Receive(ReceivedMessage& received, int timeoutMs);

  const std::string& WindowClass() const { return m_class; }

 private:
  WindowEndpoint(int listener, std::string path, std::string windowClass);
  int m_listener;
  std::string m_path;
  std::string m_class;
};

}  // namespace platform
