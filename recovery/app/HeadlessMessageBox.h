#pragma once
// Message boxes of a tool that runs without a display (an unattended start
// on a headless machine): nobody could close a box there, and a box that
// waits keeps the single-instance lock from every later start.
#include "recovery/common/RecoverLog.h"

// From now on a message box writes its caption and text to standard error
// and as "{1026}" to `log`, and answers OK, its default, at once. `log` must
// outlive the handler (SetMessageBoxHandler({}) removes it).
void InstallHeadlessMessageBox(CRecoverLog& log);
