/*
 * Builds the run, the day model, the window and the dialog logic, connects them and shows the
 * dialog until it closes.
 */
#include "recovery/ui/win32/RecoverDlgWin32Run.h"

#include <memory>

#include "recovery/ui/RecoverProcessRun.h"
#include "recovery/ui/win32/RecoverDlgWin32.h"

int RunRecoverDlgWin32(const platform::LanguageLibrary& library, RecoverDlgServices services) {
  // Declared first, destroyed last: the run outlives the window and the logic.
  CRecoverProcessRun run(services.text);
  CCheckListModel days;
  // The logic needs the finished window, and the window needs the events first. The callbacks
  // therefore hold this pointer by reference, and it must be filled before RunModal sends the
  // first message.
  std::unique_ptr<CRecoverDlgLogic> logic;
  RecoverDlgWin32Events events;
  events.onInitDialog = [&logic] { logic->OnInitDialog(); };
  events.onStart = [&logic] { logic->OnStart(); };
  events.onBrowse = [&logic] { logic->OnBrowse(); };
  events.onCameraChanged = [&logic] { logic->OnCameraChanged(); };
  events.onTimer = [&logic](int id) { logic->OnTimer(id); };
  events.onClose = [&logic] { return logic->OnClose(); };
  events.onDestroy = [&logic] { logic->OnDestroy(); };
  CRecoverDlgWin32 window(library, days, std::move(events));
  logic = std::make_unique<CRecoverDlgLogic>(window, days, run, std::move(services));
  return window.RunModal();
}
