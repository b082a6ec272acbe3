/*
 * Gives the running program's path, from an override if there is one, else from the link
 * /proc/self/exe, and an empty string on failure.
 */
#include "platform/ProgramPath.h"

#include <unistd.h>

#include "platform/ProgramPathOverride.h"

namespace platform {

std::string GetModuleFilePath() {
  std::string path;
  if (detail::ModuleFilePathOverride(path)) return path;
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  // readlink adds no closing zero, so the length has to come from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace platform
