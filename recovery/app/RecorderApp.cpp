/*
 * Finds the recorder's windows by class and title to close them or to detect client mode, and
 * starts its programs again. No window handle or state is kept between calls, so each answer
 * reflects the moment of the call.
 */
#include "recovery/app/RecorderApp.h"

#include <string>

#include "platform/PathSeparator.h"
#include "platform/Process.h"
#include "platform/ProgramPath.h"
#include "platform/RecorderWindow.h"

namespace {

void SendDestroy(const char* windowClass, const char* title) {
  if (auto window = platform::FindRecorderWindow(windowClass, std::string(title)))
    platform::SendWindowMessage(*window, platform::kWmDestroy, 0, 0);
}

}  // namespace

void StopRecorder(bool autoMode) {
  // The core window is handled first, and in both modes; automode spares only the user-interface
  // window.
  SendDestroy(platform::kCoreWindowClass, platform::kCoreWindowTitle);
  if (!autoMode) SendDestroy(platform::kUiWindowClass, platform::kUiWindowTitle);
}

bool IsRecorderInClientMode() {
  return platform::FindRecorderWindow(platform::kClientUiWindowClass, std::nullopt).has_value();
}

void RestartRecorder(bool coreOnly) {
  const char* executable = coreOnly ? kCoreExecutableName : kUiExecutableName;
  platform::StartDetachedProgram(platform::JoinPath(platform::GetModuleFolder(), executable));
}
