// The system's message box as the default: without a desktop to show it on
// (the headless Windows tests, a service) it does not wait for a click that
// cannot come, and the caller goes on as after OK.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"

TEST(MessageBoxWin32, WithoutADesktopTheSystemBoxReturnsAtOnce) {
  platform::SetMessageBoxHandler({});
  EXPECT_EQ(platform::ShowMessageBox("text", "caption", platform::kMessageBoxIconWarning),
            platform::kMessageBoxOk);
}

TEST(MessageBoxWin32, AHandlerReplacesTheSystemBox) {
  std::string shown;
  platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) {
    shown = caption + ": " + text;
    return platform::kMessageBoxOk;
  });
  platform::ShowMessageBox("テキスト", "title");
  platform::SetMessageBoxHandler({});
  EXPECT_EQ(shown, "title: テキスト");
}
