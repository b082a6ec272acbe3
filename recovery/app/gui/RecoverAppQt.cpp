// The recovery dialog of the Qt program.
#include "recovery/app/gui/RecoverApp.h"
#include "recovery/ui/RecoverDlg.h"

void RunRecoverDialog(const platform::LanguageLibrary&, RecoverDlgServices services) {
  CRecoverDlg dialog(std::move(services));
  dialog.exec();
}
