#pragma once
// The shell's "open" verb on a path: the desktop decides which application
// shows the file. Results follow the Windows shell: a value above 32 means
// the target was handed on; smaller values name the failure.
#include <string>

namespace platform {

inline constexpr int kShellOpenOutOfResources = 0;  // the opener could not be started
inline constexpr int kShellOpenFileNotFound = 2;
inline constexpr int kShellOpenAccessDenied = 5;
inline constexpr int kShellOpenNoAssociation = 31;  // no application for the file's type
inline constexpr int kShellOpenStarted = 42;        // any value above 32 is success

inline bool ShellOpenSucceeded(int result) { return result > 32; }

// Opens `path` (relative paths start at the current folder) with the
// application registered for its type, without waiting for it. On POSIX the
// associations are those `xdg-mime` reports (none when it is missing), and
// the file goes to `xdg-open`; both are looked up on PATH.
int ShellOpen(const std::string& path);

}  // namespace platform
