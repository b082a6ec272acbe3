/*
 * Replaces the message box handler with one that logs the box first and then prints it, passing
 * the print function's return value back as the answer.
 */
#include "recovery/app/HeadlessMessageBox.h"

#include "platform/MessageBox.h"

void InstallHeadlessMessageBox(CRecoverLog& log) {
  platform::SetMessageBoxHandler([&log](const std::string& text, const std::string& caption, unsigned icon) {
    log.WriteLog("Recover", __LINE__, 1, kLogInf, -1, -1, "{1026}MessageBox [%s] %s", caption.c_str(),
                 text.c_str());
    return platform::PrintMessageBoxToStandardError(text, caption, icon);
  });
}
