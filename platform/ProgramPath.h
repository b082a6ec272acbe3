#pragma once
// The running program's own file and folder.
#include <string>

namespace platform {

// Full path of the running program file; empty when it cannot be had.
std::string GetModuleFilePath();

// The folder of the running program, ending in the path separator.
std::string GetModuleFolder();

// Makes `folder` the program's folder for the rest of the process: a run told
// to keep its log, index tree and configuration in another tool folder
// (tavrecover --tool-dir) sets it before it builds anything that looks for
// them. The program path then names the folder itself ("folder/."), which
// exists as the program file would. Empty text restores the real folder.
void SetToolFolder(const std::string& folder);

// Tests pretend the program lives elsewhere (empty text restores the real path).
void SetModuleFilePathForTesting(const std::string& path);

}  // namespace platform
