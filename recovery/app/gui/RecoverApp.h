#pragma once
// The recovery tool's application object: loads the language library,
// takes the single-instance lock, reads the command line and checks the
// start token, stops the recorder, keeps the system awake and runs the
// recovery dialog.
#include <memory>
#include <string>
#include <vector>

#include "platform/KeepAwake.h"
#include "platform/LanguageLibrary.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/StartOptions.h"
#include "recovery/ui/RecoverDlgLogic.h"

// What the token message names as the program that starts the tool.
inline constexpr const char* kRecorderProductName = "Tavisto Ver.4";
inline constexpr int kStrAppTitle = 77;
inline constexpr int kStrTokenMessage = 58;

class CRecoverApp {
 public:
  // `arguments` are the program's arguments without the program name.
  explicit CRecoverApp(std::vector<std::string> arguments);
  CRecoverApp(const CRecoverApp&) = delete;
  CRecoverApp& operator=(const CRecoverApp&) = delete;
  ~CRecoverApp();

  // The whole start-up and the dialog; always false (the process then ends).
  bool InitInstance();

  CRecoverLog m_log;
  platform::LanguageLibraryHandle m_hLangDll;

 private:
  bool TakeSingleInstanceLock();
  void RunDialog();
  RecoverDlgServices MakeDialogServices() const;

  std::vector<std::string> m_arguments;
  std::unique_ptr<platform::SleepInhibitor> m_sleepInhibitor;
};

// The "{1021}" version text of the language library in use: its version and, in brackets, its name.
std::string LanguageLibraryVersionText();

// Shows the recovery dialog modally and returns when it has been destroyed:
// the Qt dialog (RecoverAppQt.cpp) or the native Windows one
// (win32/RecoverAppWin32.cpp), whichever the program is linked with.
void RunRecoverDialog(const platform::LanguageLibrary& library, RecoverDlgServices services);
