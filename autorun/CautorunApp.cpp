// The launcher's start: the program's folder becomes the current folder,
// then the dialog runs modally; its result is not used.
#include <QApplication>

#include "autorun/AutorunActions.h"
#include "autorun/AutorunResources.h"
#include "autorun/CautorunDlg.h"
#include "platform/ShellOpen.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("autorun"));
  // The targets are relative to the disc's folder; without it they are not
  // found, which the buttons then report.
  autorun::ChangeToProgramFolder();

  autorun::CautorunDlg dialog(autorun::PickAutorunLanguage(), platform::ShellOpen);
  dialog.exec();
  return 0;
}
