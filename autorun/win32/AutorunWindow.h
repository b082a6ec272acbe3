#pragma once
// The launcher's dialog as a native Windows dialog: built at run time from
// the shared template (AutorunResources), so the Qt dialog and this one lay
// out the same controls; the picture (bitmap 130) and the icon (128) are
// resources of the program. The buttons go through CautorunActions.
// Before windows.h: its IDOK macro would otherwise replace the launcher's
// IDOK constant (the same value, 1) where the constant is declared.
#include "autorun/AutorunActions.h"
// (second block: kept after the launcher's headers)
#include <windows.h>

#include <cstdint>
#include <vector>

namespace autorun {

// The template in memory (DLGTEMPLATEEX and its items), ready for the
// system's dialog functions.
std::vector<uint16_t> BuildAutorunDialogTemplate(const AutorunDialogTemplate& dialogTemplate);

// Runs the dialog modally until Exit, Esc or the close box; `instance` holds
// the picture and the icon. Empty functions stand for the shell's "open"
// verb and the system's message box, both owned by the dialog.
void RunAutorunDialog(HINSTANCE instance, AutorunLanguage language, ShellOpenFunction open,
                      MessageFunction showMessage);

// The same dialog without its own message loop (for tests); it destroys
// itself when closed. Null when it could not be made.
HWND CreateAutorunWindow(HINSTANCE instance, AutorunLanguage language, ShellOpenFunction open,
                         MessageFunction showMessage);

}  // namespace autorun
