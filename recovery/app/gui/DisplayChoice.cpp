/*
 * Decides where the window goes from environment variables and raw arguments, so the choice can be
 * made before the Qt application object exists.
 */
#include "recovery/app/gui/DisplayChoice.h"

#include <cstdlib>
#include <cstring>

namespace {

// A variable that is set but empty counts as unset.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

// Ask before QT_QPA_PLATFORM is set by the program itself, since that makes this true.
bool EnvironmentHasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

bool ArgumentsRequestAutoMode(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The same test as the command-line parser: "d" is tested first.
    if ((arg[0] == '/' || arg[0] == '-') && arg[1] != 'd' && std::strncmp(arg + 1, "automode", 8) == 0) {
      return true;
    }
  }
  return false;
}

DisplayChoice ChooseDisplay(bool hasDisplay, bool autoMode) {
  // A display wins over automode, so an automode start with one still uses the screen.
  if (hasDisplay) return DisplayChoice::Screen;
  return autoMode ? DisplayChoice::Offscreen : DisplayChoice::NoDisplay;
}
