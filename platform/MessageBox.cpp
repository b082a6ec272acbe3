// The message box handler and the application's title, the same on every
// platform; the system's own message box is in SystemMessageBox.
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "platform/SystemMessageBox.h"

namespace platform {
namespace {

// Guards the handler, the title and its flag.
std::mutex g_lock;
MessageBoxHandler g_handler;
std::string g_title;
// Tells a title set to empty text from one never set.
bool g_titleSet = false;

std::string ProgramTitle() {
  std::string path = GetModuleFilePath();
  // Without a separator, npos + 1 wraps to 0 and the whole path is kept.
  std::string name = path.substr(path.find_last_of(kPathSeparator) + 1);
  // Only the last extension goes: "tool.v2.exe" gives "tool.v2".
  return name.substr(0, name.rfind('.'));
}

}  // namespace

int PrintMessageBoxToStandardError(const std::string& text, const std::string& caption, unsigned) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return kMessageBoxOk;
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned icon) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Copied so that the call below runs without the lock: a handler may wait for the user or call
    // back into these functions, which would deadlock on the held mutex.
    handler = g_handler;
  }
  return handler ? handler(text, caption, icon) : ShowSystemMessageBox(text, caption, icon);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_lock);
  MessageBoxHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

std::string GetApplicationTitle() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_titleSet) return g_title;
  }
  // Worked out anew on each call and not stored.
  return ProgramTitle();
}

void SetApplicationTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_title = title;
  g_titleSet = true;
}

}  // namespace platform
