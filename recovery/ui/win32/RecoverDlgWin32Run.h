#pragma once
// Rebuild4's dialog on Windows put together: the recovery run, the day
// list's model, the dialog logic and the native window, connected as the Qt
// dialog connects them. Runs modally until the dialog closes; when it
// returns, a run still going has been cancelled and waited for.
#include "platform/LanguageLibrary.h"
#include "recovery/ui/RecoverDlgLogic.h"

int RunRecoverDlgWin32(const platform::LanguageLibrary& library, RecoverDlgServices services);
