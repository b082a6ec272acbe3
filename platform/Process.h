#pragma once
// Starting another program without waiting for it.
#include <string>

namespace platform {

// Starts the program at `path` with no arguments, detached from this
// process: no inherited descriptors beyond the standard three, no waiting,
// and no zombie left behind. Returns false only when no child could be
// created; a program that cannot be run is not reported.
bool StartDetachedProgram(const std::string& path);

}  // namespace platform
