// Rebuild4: the recovery tool of the recorder's index databases.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "recovery/app/HeadlessMessageBox.h"
#include "recovery/app/gui/DisplayChoice.h"
#include "recovery/app/gui/QtMessageBox.h"
#include "recovery/app/gui/RecoverApp.h"

int main(int argc, char** argv) {
  const DisplayChoice display = ChooseDisplay(EnvironmentHasDisplay(), ArgumentsRequestAutoMode(argc, argv));
  switch (display) {
    case DisplayChoice::Screen: break;
    case DisplayChoice::Offscreen: qputenv("QT_QPA_PLATFORM", "offscreen"); break;
    case DisplayChoice::NoDisplay:
      std::fprintf(stderr,
                   "Rebuild4: this program needs a display (DISPLAY or WAYLAND_DISPLAY); "
                   "only an automode start runs without one.\n");
      return 1;
  }
  QApplication application(argc, argv);
  CRecoverApp app(std::vector<std::string>(argv + 1, argv + argc));
  // Offscreen nobody sees a box, so none may wait for a click.
  if (display == DisplayChoice::Screen) {
    InstallQtMessageBox();
  } else {
    InstallHeadlessMessageBox(app.m_log);
  }
  app.InitInstance();
  platform::SetMessageBoxHandler({});  // the handler may refer to the application's log
  return 0;
}
