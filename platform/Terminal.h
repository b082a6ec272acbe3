#pragma once
// A program run from a terminal: whether its output goes to one, and the
// user's request to stop it (Ctrl+C and SIGTERM on POSIX; Ctrl+C and
// Ctrl+Break through a console control handler on Windows).
#include <atomic>
#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name, in UTF-8. On Windows they come from
// the wide command line: `argv` holds them in the system code page, which
// cannot spell every folder name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True when standard output is a terminal (a console on Windows).
bool StandardOutputIsTerminal();

// From now on the first stop request sets `requested` (the program cancels
// its work and puts it back as it was). A later one ends the program at once.
// One arriving within a second of the first is the same request delivered
// twice, not a second one: `timeout` sends its SIGTERM to the program and then
// to its whole process group, and a Ctrl+C reaches every program of a
// pipeline. Telling them apart by time rather than by kind keeps a deliberate
// second Ctrl+C working and never lets a doubled delivery skip the clean-up.
// `requested` must live until the program ends; one call per program.
void CatchStopRequests(std::atomic<bool>& requested);

}  // namespace platform
