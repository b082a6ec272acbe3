#pragma once
// The one separator that stands wherever a Windows path writes a backslash.
#include <string>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// folder + separator + name, without doubling a separator already present.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform
