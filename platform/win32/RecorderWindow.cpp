// The recorder's windows as real top-level windows. The owner's side keeps
// each window on a thread of its own, so a sender of another process waits
// in SendMessageW exactly until the owner answers through ReceivedMessage,
// however long the owner takes, and the owner may destroy the window before
// it answers (the recorder closes, then lets the sender go on).
#include "platform/RecorderWindow.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win32/WideText.h"

namespace platform {

// A sent message taken by the owner: the window's thread waits in the window
// procedure until `answered` is set, hands the result to the sender, then
// sets `delivered`.
struct PendingReply {
  win32::UniqueHandle answered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win32::UniqueHandle delivered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  int64_t result = 0;
};

struct WindowState {
  struct Incoming {
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    std::shared_ptr<PendingReply> pending;  // none for a posted message
  };

  std::wstring windowClass;
  std::wstring title;
  // Set by the owner when the window is to go; the window's thread destroys it.
  win32::UniqueHandle destroyRequested{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread thread;

  std::mutex lock;  // guards the fields below
  std::condition_variable changed;
  std::deque<Incoming> inbox;
  HWND window = nullptr;
  bool started = false;       // creation finished, `window` tells how
  bool gone = false;          // the window no longer exists
  bool destroying = false;    // inside DestroyWindow: every message is the system's
  bool replyPending = false;  // the window procedure waits for an answer

  void Queue(Incoming incoming) {
    std::lock_guard<std::mutex> guard(lock);
    inbox.push_back(std::move(incoming));
    changed.notify_all();
  }
};

namespace {

// Wakes a sender that nobody will answer any more.
void AnswerWithZero(const std::shared_ptr<PendingReply>& pending) {
  if (pending) SetEvent(pending->answered.get());
}

void DestroyOnce(WindowState& state, HWND window) {
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.gone || state.destroying) return;
    state.destroying = true;
  }
  DestroyWindow(window);
}

// A message sent from another thread that waits for its answer: queued for
// the owner, and answered with what the owner replies. The window may be
// destroyed meanwhile when the owner asks for it.
LRESULT HandOverSentMessage(WindowState& state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto pending = std::make_shared<PendingReply>();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.replyPending = true;
  }
  state.Queue({message, wParam, static_cast<int64_t>(lParam), pending});
  const HANDLE waits[] = {pending->answered.get(), state.destroyRequested.get()};
  DWORD waitingFor = 2;  // after the window has gone, only the answer counts
  while (WaitForMultipleObjects(waitingFor, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    DestroyOnce(state, window);
    waitingFor = 1;
  }
  const LRESULT result = static_cast<LRESULT>(pending->result);
  ReplyMessage(result);  // the sender goes on now
  {
    std::lock_guard<std::mutex> guard(state.lock);
    state.replyPending = false;
  }
  SetEvent(pending->delivered.get());
  return result;
}

// What other programs (and the system) ask any window, answered by the
// system's own handling without troubling the owner: text, icon, sizes,
// hit tests, accessibility. GetWindowTextW of this process sends one.
bool IsWindowQuery(UINT message) {
  switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETICON:
    case WM_GETFONT:
    case WM_GETHOTKEY:
    case WM_GETOBJECT:
    case WM_GETMINMAXINFO:
    case WM_NCHITTEST:
    case WM_QUERYDRAGICON: return true;
    default: return false;
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    std::lock_guard<std::mutex> guard(state->lock);
    state->gone = true;
    state->changed.notify_all();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  bool destroying = false;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    destroying = state->destroying;
  }
  // Messages of this thread (creation, destruction) are the system's own.
  const DWORD how = InSendMessageEx(nullptr);
  const bool fromAnotherThread = (how & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != 0;
  if (destroying || !fromAnotherThread || IsWindowQuery(message))
    return DefWindowProcW(window, message, wParam, lParam);
  if ((how & (ISMEX_NOTIFY | ISMEX_CALLBACK | ISMEX_REPLIED)) != 0) {
    // The sender does not wait: handled like a posted message.
    state->Queue({message, wParam, static_cast<int64_t>(lParam), nullptr});
    return 0;
  }
  return HandOverSentMessage(*state, window, message, wParam, lParam);
}

bool RegisterWindowClass(const std::wstring& windowClass) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof(description);
  description.lpfnWndProc = WindowProcedure;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = windowClass.c_str();
  // One class serves every window of that name in this process.
  return RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Messages the system makes up itself when a queue is read, not sent by anyone.
bool IsSynthesized(UINT message) { return message == WM_PAINT || message == WM_TIMER; }

// The window's thread: creates the window, then runs its message loop until
// the owner asks for the window to go.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the thread keeps its own share of the state
void RunWindow(std::shared_ptr<WindowState> state) {
  HWND window = nullptr;
  if (RegisterWindowClass(state->windowClass)) {
    // Top-level and never shown: FindWindowW sees it, the user does not.
    window = CreateWindowExW(0, state->windowClass.c_str(), state->title.c_str(), WS_OVERLAPPEDWINDOW,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             GetModuleHandleW(nullptr), state.get());
  }
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->window = window;
    state->started = true;
    state->gone = window == nullptr;
    state->changed.notify_all();
  }
  if (window == nullptr) return;

  HANDLE destroyRequested = state->destroyRequested.get();
  for (;;) {
    DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &destroyRequested, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) break;
    MSG queued;
    while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) {
      if (queued.hwnd == window && !IsSynthesized(queued.message)) {
        state->Queue({queued.message, queued.wParam, static_cast<int64_t>(queued.lParam), nullptr});
        continue;
      }
      TranslateMessage(&queued);
      DispatchMessageW(&queued);
    }
  }
  DestroyOnce(*state, window);
}

}  // namespace

std::string GetWindowFolder() { return {}; }

void SetWindowFolder(const std::string&) {}

std::optional<RecorderWindow> FindRecorderWindow(const std::string& windowClass,
                                                 const std::optional<std::string>& title) {
  const std::wstring wideClass = win32::Widen(windowClass);
  const std::wstring wideTitle = title ? win32::Widen(*title) : std::wstring();
  if (wideClass.empty()) return std::nullopt;
  HWND window = FindWindowW(wideClass.c_str(), title ? wideTitle.c_str() : nullptr);
  if (window == nullptr) return std::nullopt;
  return RecorderWindow{windowClass, title.value_or(std::string()), std::string(), window};
}

namespace {

int WindowErrorOf(DWORD error) {
  return error == ERROR_INVALID_WINDOW_HANDLE ? kWindowNotFound : kWindowIoError;
}

}  // namespace

int SendWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam,
                      int64_t* result) {
  HWND target = static_cast<HWND>(window.handle);
  if (target == nullptr) return kWindowNotFound;
  // SendMessageW has no failure result of its own: a window that went away
  // before the call, or one the system does not let us reach (a recorder
  // running with higher rights), leaves its error behind.
  SetLastError(ERROR_SUCCESS);
  const LRESULT answer =
      SendMessageW(target, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  if (answer == 0 && GetLastError() != ERROR_SUCCESS) return WindowErrorOf(GetLastError());
  if (result != nullptr) *result = static_cast<int64_t>(answer);
  return kWindowOk;
}

int PostWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam) {
  HWND target = static_cast<HWND>(window.handle);
  if (target == nullptr) return kWindowNotFound;
  if (!PostMessageW(target, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)))
    return WindowErrorOf(GetLastError());
  return kWindowOk;
}

ReceivedMessage::~ReceivedMessage() { Reply(0); }

ReceivedMessage::ReceivedMessage(ReceivedMessage&& other) noexcept
    : message(other.message),
      wParam(other.wParam),
      lParam(other.lParam),
      sent(other.sent),
      m_pending(std::move(other.m_pending)) {}

ReceivedMessage& ReceivedMessage::operator=(ReceivedMessage&& other) noexcept {
  if (this != &other) {
    Reply(0);
    message = other.message;
    wParam = other.wParam;
    lParam = other.lParam;
    sent = other.sent;
    m_pending = std::move(other.m_pending);
  }
  return *this;
}

void ReceivedMessage::Reply(int64_t result) {
  if (!m_pending) return;
  std::shared_ptr<PendingReply> pending = std::move(m_pending);
  pending->result = result;
  SetEvent(pending->answered.get());
  // Bounded: the window's thread may already be gone with its process.
  constexpr DWORD kDeliveryWaitMs = 10000;
  WaitForSingleObject(pending->delivered.get(), kDeliveryWaitMs);
}

std::unique_ptr<WindowEndpoint> WindowEndpoint::Create(const std::string& windowClass,
                                                       const std::string& title, int* error) {
  int unused = 0;
  int& rc = error != nullptr ? *error : unused;
  rc = kWindowIoError;
  auto state = std::make_shared<WindowState>();
  state->windowClass = win32::Widen(windowClass);
  state->title = win32::Widen(title);
  if (state->windowClass.empty() || !state->destroyRequested.valid()) return nullptr;
  // One window of a class and title at a time, as on POSIX.
  if (FindWindowW(state->windowClass.c_str(), state->title.c_str()) != nullptr) return nullptr;

  state->thread = std::thread(RunWindow, state);
  std::unique_lock<std::mutex> guard(state->lock);
  state->changed.wait(guard, [&] { return state->started; });
  const bool created = state->window != nullptr;
  guard.unlock();
  if (!created) {
    state->thread.join();
    return nullptr;
  }
  rc = kWindowOk;
  return std::unique_ptr<WindowEndpoint>(new WindowEndpoint(std::move(state), windowClass));
}

WindowEndpoint::WindowEndpoint(std::shared_ptr<WindowState> state, std::string windowClass)
    : m_state(std::move(state)), m_class(std::move(windowClass)) {}

WindowEndpoint::~WindowEndpoint() {
  WindowState& state = *m_state;
  SetEvent(state.destroyRequested.get());
  std::deque<WindowState::Incoming> unread;
  {
    std::unique_lock<std::mutex> guard(state.lock);
    state.changed.wait(guard, [&] { return state.gone; });
    unread.swap(state.inbox);
  }
  // Senders whose messages nobody took are let go with 0.
  for (const WindowState::Incoming& incoming : unread) AnswerWithZero(incoming.pending);
  bool answerOutstanding = false;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    answerOutstanding = state.replyPending;
  }
  // A message taken but not yet answered keeps the window's thread in the
  // window procedure; it ends by itself once the answer is given.
  if (answerOutstanding) state.thread.detach();
  else state.thread.join();
}

bool WindowEndpoint::Receive(ReceivedMessage& received, int timeoutMs) {
  WindowState& state = *m_state;
  std::unique_lock<std::mutex> guard(state.lock);
  auto hasMessage = [&] { return !state.inbox.empty(); };
  if (timeoutMs < 0) state.changed.wait(guard, hasMessage);
  else if (!state.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), hasMessage)) return false;
  WindowState::Incoming incoming = std::move(state.inbox.front());
  state.inbox.pop_front();
  guard.unlock();
  received = ReceivedMessage();
  received.message = incoming.message;
  received.wParam = incoming.wParam;
  received.lParam = incoming.lParam;
  received.sent = incoming.pending != nullptr;
  received.m_pending = std::move(incoming.pending);
  return true;
}

}  // namespace platform
