#include "platform/ProgramPath.h"

#include <unistd.h>

#include <mutex>

#include "platform/PathSeparator.h"

namespace platform {
namespace {
std::mutex g_overrideLock;
std::string g_overridePath;
}  // namespace

std::string GetModuleFilePath() {
  {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    if (!g_overridePath.empty()) return g_overridePath;
  }
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::string GetModuleFolder() {
  std::string path = GetModuleFilePath();
  size_t slash = path.find_last_of(kPathSeparator);
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

void SetToolFolder(const std::string& folder) {
  SetModuleFilePathForTesting(folder.empty() ? std::string() : JoinPath(folder, "."));
}

void SetModuleFilePathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  g_overridePath = path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

}  // namespace platform
