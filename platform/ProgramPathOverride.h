#pragma once
// The test override of the program path, shared by every system's
// GetModuleFilePath.
#include <string>

namespace platform::detail {

// True (and `path` set) while a test pretends the program lives elsewhere.
bool ModuleFilePathOverride(std::string& path);

}  // namespace platform::detail
