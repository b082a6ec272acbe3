#pragma once
// The one separator that stands wherever a Windows path writes a backslash.
#include <string>

namespace platform {

// How the system writes paths: Windows paths begin with a drive letter and
// use backslashes; POSIX paths are one tree below "/".
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr PathStyle kPathStyle = PathStyle::Windows;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr PathStyle kPathStyle = PathStyle::Posix;
#endif

// folder + separator + name, without doubling a separator already present.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform
