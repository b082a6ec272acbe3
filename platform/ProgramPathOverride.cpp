// The parts of ProgramPath.h that need no system call.
#include "platform/ProgramPathOverride.h"

#include <mutex>

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

namespace platform {
namespace {
std::mutex g_overrideLock;
std::string g_overridePath;
}  // namespace

// Leaves `path` untouched when no override is set.
bool detail::ModuleFilePathOverride(std::string& path) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  if (g_overridePath.empty()) return false;
  path = g_overridePath;
  return true;
}

std::string GetModuleFolder() {
  std::string path = GetModuleFilePath();
  size_t slash = path.find_last_of(kPathSeparator);
  if (slash == std::string::npos) return {};
  // Keeps the separator: "/opt/x/app" gives "/opt/x/".
  return path.substr(0, slash + 1);
}

void SetToolFolder(const std::string& folder) {
  // The "." stands in for a file name, so GetModuleFolder cuts it off and not the folder's last
  // part. Empty text is handled first because JoinPath would turn it into ".", which would not
  // clear the override.
  SetModuleFilePathForTesting(folder.empty() ? std::string() : JoinPath(folder, "."));
}

void SetModuleFilePathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  g_overridePath = path;
}

}  // namespace platform
