#pragma once
// The running program's own file and folder.
#include <string>

namespace platform {

// Full path of the running program file; empty when it cannot be had.
std::string GetModuleFilePath();

// The folder of the running program, ending in the path separator.
std::string GetModuleFolder();

// Tests pretend the program lives elsewhere (empty text restores the real path).
void SetModuleFilePathForTesting(const std::string& path);

}  // namespace platform
