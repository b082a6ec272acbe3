#pragma once
// The current user's registry key of the recorder ("SOFTWARE\Korvane\TAV4").
// On POSIX the key lives in a text file in the registry export format; the
// environment variable TAV4_REGISTRY_FILE names another file (tests use it).
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

inline constexpr const char* kRecorderRegistryKey = "SOFTWARE\\Korvane\\TAV4";

enum class RegType { None, Dword, String, Other };

struct RegValue {
  RegType type = RegType::None;
  uint32_t dword = 0;
  std::string text;
};

// Result codes follow the Windows ones: 0 success, 2 not found, 5 access denied.
inline constexpr int kRegOk = 0;
inline constexpr int kRegNotFound = 2;
inline constexpr int kRegAccessDenied = 5;
inline constexpr int kRegInvalidParameter = 87;  // e.g. a text with a line break
inline constexpr int kRegCorrupt = 1009;         // the store could not be parsed: no write

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Reads a value with its type; kRegNotFound when the value is absent.
  virtual int Query(const std::string& name, RegValue& value) const = 0;
  // Writes (creates or replaces) a value; the store is replaced atomically.
  virtual int SetDword(const std::string& name, uint32_t value) = 0;
  virtual int SetString(const std::string& name, const std::string& value) = 0;
};

// Opens a key of the current user for reading; kRegNotFound when it does not exist.
int OpenUserKeyForRead(const std::string& subKey, std::unique_ptr<RegistryKey>& key);
// Opens a key of the current user with full access, creating it when missing.
int CreateUserKey(const std::string& subKey, std::unique_ptr<RegistryKey>& key);

// The file that holds the current user's registry: TAV4_REGISTRY_FILE when
// set, else $XDG_CONFIG_HOME/korvane/registry.reg (~/.config when unset).
std::string RegistryFilePath();

}  // namespace platform
