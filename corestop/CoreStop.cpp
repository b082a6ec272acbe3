#include "corestop/CoreStop.h"

#include <optional>

#include "corestop/CoreStopLanguage.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/RecorderWindow.h"

namespace corestop {
namespace {

// Makes a library the resource source for as long as this object lives.
class ResourceLibraryScope {
 public:
  explicit ResourceLibraryScope(const platform::LanguageLibrary* library) {
    platform::SetResourceLibrary(library);
  }
  ~ResourceLibraryScope() { platform::SetResourceLibrary(nullptr); }
  ResourceLibraryScope(const ResourceLibraryScope&) = delete;
  ResourceLibraryScope& operator=(const ResourceLibraryScope&) = delete;
};

std::string LoadText(int id) {
  return platform::Utf16ToUtf8(platform::LoadResourceString(static_cast<uint32_t>(id)));
}

}  // namespace

int RunCoreStop(const CoreStopEnvironment& environment) {
  int exitCode = kExitOk;
  std::string libraryName = GetCoreStopDllName(ReadLanguageSetting());
  platform::LanguageLibraryHandle library = platform::LoadLibraryByName(libraryName);
  if (!library) {
    // Without a library the texts are empty, but the core is closed all the same.
    environment.writeLine("LoadLibrary " + libraryName + " err");
    exitCode = kExitFailed;
  }
  ResourceLibraryScope resources(library.get());

  if (!environment.initClassLibrary()) {
    environment.writeLine(LoadText(IDS_INIT_FAILED));
    return kExitFailed;
  }

  std::optional<platform::RecorderWindow> core =
      platform::FindRecorderWindow(platform::kCoreWindowClass, platform::kCoreWindowTitle);
  if (!core) return exitCode;

  platform::ShowMessageBox(LoadText(IDS_CLOSE_CORE), LoadText(IDS_CAPTION));
  // Posted, not sent: the helper does not wait for the core to end.
  platform::PostWindowMessage(*core, platform::kWmDestroy, 0, 0);
  return exitCode;
}

}  // namespace corestop
