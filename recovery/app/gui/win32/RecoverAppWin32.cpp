// The recovery dialog of the Windows program: template 102 of the language
// library as a native dialog.
#include "recovery/app/gui/RecoverApp.h"
#include "recovery/ui/win32/RecoverDlgWin32Run.h"

void RunRecoverDialog(const platform::LanguageLibrary& library, RecoverDlgServices services) {
  RunRecoverDlgWin32(library, std::move(services));
}
