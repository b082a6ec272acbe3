/*
 * Turns the presses of the three target buttons into paths under the WTQ62 folder, hands each path
 * to the injected open function and shows a message for two of its results. The paths are
 * relative, so ChangeToProgramFolder has to run before a button can find its target. Opening and
 * message box both come in as functions, which keeps this code free of any user interface.
 */
#include "autorun/AutorunActions.h"

#include <utility>

#include "platform/FileSystem.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "platform/ShellOpen.h"

namespace autorun {
namespace {

std::string ManualPage(const std::string& fileName) {
  using platform::JoinPath;
  return JoinPath(JoinPath(JoinPath(JoinPath(JoinPath("WTQ62", "hlp"), "manual"), "jp"), "HTML"), fileName);
}

}  // namespace

std::string InstallerPath() { return platform::JoinPath("WTQ62", "setup.exe"); }
std::string OperatingInstructionsPath() { return ManualPage("LM-WTQ62_OI.htm"); }
std::string ImportantInformationPath() { return ManualPage("LM-WTQ62_GS.htm"); }

CautorunActions::CautorunActions(AutorunLanguage language, ShellOpenFunction open,
                                 MessageFunction showMessage)
    : m_language(language), m_fnOpen(std::move(open)), m_fnShowMessage(std::move(showMessage)) {}

// With false, a missing association for setup.exe passes silently.
void CautorunActions::OnInstall() { OpenTarget(InstallerPath(), false); }

void CautorunActions::OnOperatingInstructions() { OpenTarget(OperatingInstructionsPath(), true); }

void CautorunActions::OnImportantInformation() { OpenTarget(ImportantInformationPath(), true); }

// Results other than these two, success and further failures alike, end without a message.
void CautorunActions::OpenTarget(const std::string& path, bool reportNoApplication) {
  int result = m_fnOpen(path);
  if (result == platform::kShellOpenFileNotFound)
    m_fnShowMessage(LoadAutorunString(m_language, IDS_FILE_NOT_FOUND));
  else if (result == platform::kShellOpenNoAssociation && reportNoApplication)
    m_fnShowMessage(LoadAutorunString(m_language, IDS_NO_PDF_APPLICATION));
}

bool ChangeToProgramFolder() {
  std::string folder = platform::GetModuleFolder();
  if (folder.empty()) return false;
  return platform::SetCurrentFolder(folder);
}

}  // namespace autorun
