#pragma once
// What the launcher's buttons do, apart from any widget: open a target on
// the disc and report the two shell results the user can act on.
#include <functional>
#include <string>

#include "autorun/AutorunResources.h"

namespace autorun {

// Opens a path with the shell; returns the shell's result (platform/ShellOpen.h).
using ShellOpenFunction = std::function<int(const std::string& path)>;
// Shows a text in a message box with an OK button and waits for it.
using MessageFunction = std::function<void(const std::string& text)>;

// Targets, relative to the program's folder.
std::string InstallerPath();
std::string OperatingInstructionsPath();
std::string ImportantInformationPath();

class CautorunActions {
 public:
  CautorunActions(AutorunLanguage language, ShellOpenFunction open, MessageFunction showMessage);

  void OnInstall();
  void OnOperatingInstructions();
  void OnImportantInformation();

 private:
  // Opens `path`; string 137 when it is missing, string 138 when no
  // application takes it and `reportNoApplication` is set.
  void OpenTarget(const std::string& path, bool reportNoApplication);

  AutorunLanguage m_language;
  ShellOpenFunction m_fnOpen;
  MessageFunction m_fnShowMessage;
};

// Makes the program's own folder the current folder, so that the relative
// targets resolve wherever the program was started from. False on failure.
bool ChangeToProgramFolder();

}  // namespace autorun
