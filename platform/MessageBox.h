#pragma once
// Message boxes with an OK button. Without a handler, Windows shows the
// system's message box and POSIX prints to standard error; the Qt programs
// install a Qt one and tests install a recorder.
#include <functional>
#include <string>

namespace platform {

// Icon of a message box (the Windows MB_ICON* values).
enum MessageBoxIcon : unsigned {
  kMessageBoxNoIcon = 0x00,
  kMessageBoxIconError = 0x10,
  kMessageBoxIconWarning = 0x30,
  kMessageBoxIconInformation = 0x40,
};

inline constexpr int kMessageBoxOk = 1;  // the result: OK was pressed

// text and caption are UTF-8. Returns the button pressed.
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned icon)>;

// Shows a message box with an OK button and waits until it is closed.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned icon = kMessageBoxNoIcon);
// The default handler: "[caption] text" on standard error; returns OK.
int PrintMessageBoxToStandardError(const std::string& text, const std::string& caption, unsigned icon);
// Replaces the handler; an empty handler restores the system's. Returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The application's title, the default caption of its message boxes: the
// program file's name without extension until a program sets another.
std::string GetApplicationTitle();
void SetApplicationTitle(const std::string& title);

}  // namespace platform
