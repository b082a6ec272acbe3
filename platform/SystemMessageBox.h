#pragma once
// Inside the platform layer: the message box a program shows when no handler
// is set. POSIX has none of its own and prints to standard error; Windows
// shows the system's modal message box.
#include <string>

namespace platform {

int ShowSystemMessageBox(const std::string& text, const std::string& caption, unsigned icon);

}  // namespace platform
