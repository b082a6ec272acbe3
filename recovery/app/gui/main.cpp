// Rebuild4: the recovery tool of the recorder's index databases.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "recovery/app/gui/DisplayChoice.h"
#include "recovery/app/gui/QtMessageBox.h"
#include "recovery/app/gui/RecoverApp.h"

int main(int argc, char** argv) {
  switch (ChooseDisplay(EnvironmentHasDisplay(), ArgumentsRequestAutoMode(argc, argv))) {
    case DisplayChoice::Screen:
      break;
    case DisplayChoice::Offscreen:
      qputenv("QT_QPA_PLATFORM", "offscreen");
      break;
    case DisplayChoice::NoDisplay:
      std::fprintf(stderr, "Rebuild4: this program needs a display (DISPLAY or WAYLAND_DISPLAY); "
                           "only an automode start runs without one.\n");
      return 1;
  }
  QApplication application(argc, argv);
  InstallQtMessageBox();
  CRecoverApp app(std::vector<std::string>(argv + 1, argv + argc));
  app.InitInstance();
  return 0;
}
