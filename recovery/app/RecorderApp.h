#pragma once
// The recovery tool's dealings with the recorder: stopping it at start-up,
// the client-mode test, and starting it again at exit.

inline constexpr const char* kCoreExecutableName = "tavcore4.exe";
inline constexpr const char* kUiExecutableName = "tav4.exe";

// Sends the destroy message to the core window and, unless `autoMode`, to
// the user-interface window; each send returns after the recorder handled
// it. Windows that are not found are skipped.
void StopRecorder(bool autoMode);

// True while a window of the client-mode class exists (any title).
bool IsRecorderInClientMode();

// Starts the core executable (`coreOnly`) or the user-interface executable
// from the tool's own folder, detached and without waiting; failures are
// not reported.
void RestartRecorder(bool coreOnly);
