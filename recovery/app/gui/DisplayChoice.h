#pragma once
// Where the tool's window goes: the user's display, Qt's offscreen platform
// (automode on a headless machine, started by the recorder unattended), or
// nowhere (a user start without a display).
enum class DisplayChoice { Screen, Offscreen, NoDisplay };

// True when the environment names a display or a Qt platform.
bool EnvironmentHasDisplay();
// True when an argument is the automode flag ("/automode" or "-automode", first eight letters).
bool ArgumentsRequestAutoMode(int argc, const char* const* argv);
DisplayChoice ChooseDisplay(bool hasDisplay, bool autoMode);
