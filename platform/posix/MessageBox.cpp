// Without a window system of its own, a POSIX program prints its messages;
// the Qt programs install a handler with a real message box.
#include "platform/MessageBox.h"
#include "platform/SystemMessageBox.h"

namespace platform {

int ShowSystemMessageBox(const std::string& text, const std::string& caption, unsigned icon) {
  return PrintMessageBoxToStandardError(text, caption, icon);
}

}  // namespace platform
