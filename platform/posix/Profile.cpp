// Profile files on POSIX (and on Windows, through the platform's file calls): each call reads the file; a
// write replaces it atomically so that a crash never leaves a half-written file behind.
#include "platform/Profile.h"

#include <cstdint>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/ProfileText.h"

namespace platform {
namespace {

// Read-modify-write of a profile file is serialised inside the process.
std::mutex g_profileLock;

bool FindValue(const std::string& section, const std::string& key, const std::string& fileName,
               std::string& value) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) return false;
  return ProfileText(std::move(text)).Find(section, key, value);
}

// A name or value that would split or start a line could change other keys.
bool IsSafeForOneLine(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

unsigned GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, std::string& out,
                                  const std::string& fileName, unsigned bufferSize) {
  out.clear();
  if (bufferSize == 0) return 0;
  std::string value;
  if (!FindValue(section, key, fileName, value)) {
    value = defaultValue;
    size_t zero = value.find('\0');
    if (zero != std::string::npos) value.resize(zero);
  }
  if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  out = value;
  return static_cast<unsigned>(out.size());
}

int GetPrivateProfileIntA(const std::string& section, const std::string& key, int defaultValue,
                          const std::string& fileName) {
  std::string value;
  if (GetPrivateProfileStringA(section, key, "", value, fileName) == 0) return defaultValue;
  // Like the system: an optional sign, then the leading decimal digits;
  // no digits give 0, and the value wraps at 32 bits.
  size_t i = 0;
  bool negative = false;
  if (value[i] == '-' || value[i] == '+') negative = value[i++] == '-';
  uint32_t number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    number = number * 10u + static_cast<uint32_t>(value[i] - '0');
  if (negative) number = 0u - number;
  return static_cast<int>(number);
}

bool WritePrivateProfileStringA(const std::string& section, const std::string& key, const std::string& value,
                                const std::string& fileName) {
  if (section.empty() || key.empty() || !IsSafeForOneLine(section) || !IsSafeForOneLine(key) ||
      !IsSafeForOneLine(value) || section.find(']') != std::string::npos ||
      key.find('=') != std::string::npos)
    return false;

  std::lock_guard<std::mutex> lock(g_profileLock);
  if (IsExistingReadOnlyFile(fileName)) return false;
  std::string text;
  // A file that is there but cannot be read is never replaced by one key.
  if (!ReadWholeFile(fileName, text) && !PathIsMissing(fileName)) return false;
  ProfileText profile(std::move(text));
  profile.Set(section, key, value);
  return ReplaceFileAtomically(fileName, profile.text());
}

}  // namespace platform
