#include "recovery/app/gui/RecoverApp.h"

#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/NamedLock.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "recovery/app/FileVersion.h"
#include "recovery/app/LangResources.h"
#include "recovery/app/MyCommandLineInfo.h"
#include "recovery/app/RecorderApp.h"
#include "recovery/app/gui/StartToken.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/StatusTexts.h"

CRecoverApp::CRecoverApp(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

CRecoverApp::~CRecoverApp() {
  platform::CloseNamedLockHandle(g_hSingleInstanceMutex);
  platform::SetResourceLibrary(nullptr);
}

bool CRecoverApp::InitInstance() {
  m_hLangDll = LoadLanguageResources(m_log);
  if (!m_hLangDll) {
    // Without a library there is no text to show a window or box with, and
    // the log says nothing for a missing key: standard error says why.
    std::fprintf(stderr, "Rebuild4: %s; the tool ends.\n", DescribeLanguageLibrarySearch().c_str());
    return false;
  }
  platform::SetResourceLibrary(m_hLangDll.get());

  if (!TakeSingleInstanceLock()) {
    // A second copy ends without a box; the line tells why an unattended
    // start did nothing.
    m_log.WriteLog("Recover", __LINE__, 1, kLogInf, -1, -1,
                   "{1027}Another recovery run holds the single-instance lock: this copy ends");
    platform::SetResourceLibrary(nullptr);
    m_hLangDll.reset();
    return false;
  }

  CMyCommandLineInfo commandLine;
  ParseCommandLine(m_arguments, commandLine);
  const std::string title = LoadLangString(kStrAppTitle);
  platform::SetApplicationTitle(title);

  if (!IsValidStartToken(commandLine.m_strFileName)) {
    // A warning: the start was refused, and only the recorder may start it.
    platform::ShowMessageBox(
        FormatStatusText(LoadLangString(kStrTokenMessage), std::string(kRecorderProductName)), title,
        platform::kMessageBoxIconWarning);
    platform::CloseNamedLockHandle(g_hSingleInstanceMutex);
    return false;
  }

  StopRecorder(g_bAutoMode);
  m_sleepInhibitor = platform::KeepSystemAwake("Rebuild4", "Rebuilding the recording index");
  RunDialog();

  platform::SetResourceLibrary(nullptr);
  m_hLangDll.reset();
  return false;
}

bool CRecoverApp::TakeSingleInstanceLock() {
  // Every supported system has machine-wide names, so the "Global\" form is used.
  std::unique_ptr<platform::NamedLock> lock = platform::CreateNamedLock(kSingleInstanceLockName);
  if (!lock) return false;
  g_hSingleInstanceMutex = lock.release();
  return true;
}

void CRecoverApp::RunDialog() {
  // The dialog is destroyed (cancel, wait, release, restart) before the
  // language library goes away.
  RunRecoverDialog(*m_hLangDll, MakeDialogServices());
}

RecoverDlgServices CRecoverApp::MakeDialogServices() const {
  RecoverDlgServices services;
  services.text = [](int id) { return LoadLangString(id); };
  services.programVersion = [] { return GetFileVersionText(platform::GetModuleFilePath()); };
  services.languageLibraryVersion = [] { return LanguageLibraryVersionText(); };
  services.releaseInstanceLock = [] { platform::CloseNamedLockHandle(g_hSingleInstanceMutex); };
  services.restartRecorder = [] { RestartRecorder(g_bCoreOnly); };
  return services;
}

std::string LanguageLibraryVersionText() {
  bool readError = false;
  int code =
      ReadLanguageValue(IsRecorderInClientMode() ? kLanguageClientValueName : kLanguageValueName, readError);
  if (readError) code = kFallbackLanguageCode;
  const std::string name = GetLanguageDllName(code);
  return GetFileVersionText(platform::JoinPath(platform::GetModuleFolder(), name)) + " (" + name + ")";
}
