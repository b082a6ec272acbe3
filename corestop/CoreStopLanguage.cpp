#include "corestop/CoreStopLanguage.h"

#include <cstdint>
#include <memory>

#include "platform/Registry.h"

namespace corestop {
namespace {

struct LanguageLibraryName {
  int code;
  const char* fileName;
};

// The names as the installation ships them, capitals and all.
constexpr LanguageLibraryName kLibraries[] = {
    {1, "CoreStop4jpn.dll"}, {3, "CoreStop4ESN.dll"}, {4, "CoreStop4DEU.dll"},
    {5, "CoreStop4ITA.dll"}, {7, "CoreStop4CHS.dll"}, {13, "CoreStop4PTB.dll"},
};
constexpr const char* kDefaultLibrary = "CoreStop4enu.dll";

}  // namespace

int ReadLanguageSetting() {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk || !key) return 0;
  platform::RegValue value;
  // Only a 32-bit number can be read into the 4 bytes the setting has.
  if (key->Query(kLanguageValueName, value) != platform::kRegOk || value.type != platform::RegType::Dword)
    return 1;
  return static_cast<int32_t>(value.dword);
}

std::string GetCoreStopDllName(int code) {
  for (const LanguageLibraryName& entry : kLibraries) {
    if (entry.code == code) return entry.fileName;
  }
  return kDefaultLibrary;
}

}  // namespace corestop
