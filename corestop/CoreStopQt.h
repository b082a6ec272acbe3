#pragma once
// The shutdown helper's class library: Qt, started without a window. Where
// no display can be reached Qt falls back to its offscreen platform, and the
// message box then writes its text to the standard output, so that an
// unattended system can still stop its recorder.
#include <QApplication>
#include <memory>
#include <string>

namespace corestop {

// QT_QPA_PLATFORM for the helper: the platform asked for (or the desktop's
// own) followed by "offscreen" as the last resort.
std::string PlatformCandidates(const std::string& requested, bool hasWayland);

// Starts the application object; installs the message-box handler that fits
// the platform Qt could start. False when the application cannot be created.
bool StartQtApplication(int& argc, char** argv, std::unique_ptr<QApplication>& app);

// True when Qt runs without a screen anyone can see.
bool IsHeadless();

// Message box handlers (platform/MessageBox.h).
int ShowQtMessageBox(const std::string& text, const std::string& caption, unsigned icon);
int WriteMessageToStandardOutput(const std::string& text, const std::string& caption, unsigned icon);

}  // namespace corestop
