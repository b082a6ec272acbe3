/*
 * Chooses, loads and reports the language library. LoadLanguageLibrary turns the registry's
 * language code into a library name through a table held in memory, tries up to three loads and
 * records the outcome in a LangLoadResult, without writing to the registry or the log.
 * LoadLanguageResources acts on that record afterwards. DescribeLanguageLibrarySearch reads the
 * registry again and relies on the table as the load left it, so it belongs after a load.
 * LoadLangString serves texts from the resource library set elsewhere.
 */
#include "recovery/app/LangResources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"
#include "recovery/app/RecorderApp.h"
#include "recovery/common/RecoverLog.h"

namespace {

constexpr const char* kModule = "Recover";
constexpr size_t kMaxDllNameLength = 31;
constexpr size_t kMaxAbbreviationLength = 30;
constexpr size_t kMaxInstallLocationLength = 259;
constexpr size_t kMaxLangStringBytes = 511;

struct LanguageEntry {
  int code;
  std::string dllName;
};

// Row 12 starts without a name because the name depends on the user's language;
// SetSystemLanguageDllName fills it in. The array size is also the upper bound in IsTableCode, so
// a new code needs kLanguageCodeCount raised with it.
std::array<LanguageEntry, kLanguageCodeCount> InitialLanguageTable() {
  return {{{1, "tav4jpn.dll"},
           {2, "tav4enu.dll"},
           {3, "tav4esn.dll"},
           {4, "tav4deu.dll"},
           {5, "tav4ita.dll"},
           {6, "tav4kor.dll"},
           {7, "tav4chs.dll"},
           {8, "tav4fra.dll"},
           {9, "tav4rus.dll"},
           {10, "tav4dan.dll"},
           {11, "tav4sve.dll"},
           {12, ""},
           {13, "tav4ptb.dll"}}};
}

// Written once at start-up (code 12), read afterwards.
std::array<LanguageEntry, kLanguageCodeCount> g_languageTable = InitialLanguageTable();

bool IsTableCode(int code) { return code >= 1 && code <= kLanguageCodeCount; }

void SetSystemLanguageDllName(const std::string& name) {
  for (LanguageEntry& entry : g_languageTable) {
    if (entry.code == kSystemLanguageCode) entry.dllName = name.substr(0, kMaxDllNameLength);
  }
}

// "tav4" + the user's language abbreviation in lower case + ".dll".
std::string SystemLanguageDllName() {
  std::string abbreviation = platform::GetUserLanguageAbbreviation().substr(0, kMaxAbbreviationLength);
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char above 127 can be.
  std::transform(abbreviation.begin(), abbreviation.end(), abbreviation.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "tav4" + abbreviation + ".dll";
}

// InstallLocation when the key and a plain text value of fitting length are there.
bool ReadInstallLocation(std::string& location) {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk || !key)
    return false;
  platform::RegValue value;
  if (key->Query(kInstallLocationValueName, value) != platform::kRegOk) return false;
  if (value.type != platform::RegType::String || value.text.size() > kMaxInstallLocationLength) return false;
  location = value.text;
  return true;
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back while the first byte to be dropped is a continuation byte (10xxxxxx). With a limit
  // of 511 and a two-byte character at offsets 510 and 511, `end` moves from 511 to 510 and the
  // whole character is dropped.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

// `readError` is only ever set here, not cleared, so callers must start it at false.
int ReadLanguageValue(const std::string& valueName, bool& readError) {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk || !key) return 0;
  platform::RegValue value;
  if (key->Query(valueName, value) != platform::kRegOk || value.type != platform::RegType::Dword) {
    readError = true;
    return 0;
  }
  // The stored number is unsigned; 0xFFFFFFFF comes back as -1, which is no table code.
  return static_cast<int32_t>(value.dword);
}

bool WriteLanguageValue(int code) {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::CreateUserKey(platform::kRecorderRegistryKey, key) != platform::kRegOk || !key) return false;
  return key->SetDword(kLanguageValueName, static_cast<uint32_t>(code)) == platform::kRegOk;
}

std::string GetLanguageDllName(int code) {
  for (const LanguageEntry& entry : g_languageTable) {
    if (entry.code == code) return entry.dllName;
  }
  return {};
}

// Rows are searched in order. Code 12 is ambiguous as an answer: it means either no match or a
// match with row 12 itself.
int FindLanguageCode(const std::string& dllName) {
  for (const LanguageEntry& entry : g_languageTable) {
    if (entry.dllName == dllName) return entry.code;
  }
  return kSystemLanguageCode;
}

std::string MakeInstallLibraryPath(const std::string& installLocation, const std::string& dllName) {
  std::string path = installLocation;
  if (!path.empty() && path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
  return path + dllName;
}

// Tries the library by name, then in the recorder's installation folder, then the library of code
// 1. The result is reset first, so no flag survives from an earlier call.
platform::LanguageLibraryHandle LoadLanguageLibrary(LangLoadResult& result) {
  result = LangLoadResult{};
  const char* valueName = IsRecorderInClientMode() ? kLanguageClientValueName : kLanguageValueName;
  bool readError = false;
  int code = ReadLanguageValue(valueName, readError);
  if (readError) {
    result.bReadError = true;
    code = kFallbackLanguageCode;
  }

  std::string dllName;
  if (IsTableCode(code)) {
    if (code == kSystemLanguageCode) {
      dllName = SystemLanguageDllName();
      // A system language with its own row is replaced by that row's code: abbreviation "DEU"
      // gives "tav4deu.dll", hence code 4 in nDetectedCode. Without a row the code stays 12 and
      // nDetectedCode stays 0.
      code = FindLanguageCode(dllName);
      if (code != kSystemLanguageCode) result.nDetectedCode = code;
      // Stores the name in row 12 so that later lookups of code 12, for the failure log line or
      // the search description, can find it.
      SetSystemLanguageDllName(dllName);
    } else {
      dllName = GetLanguageDllName(code);
    }
    result.nCode = code;
    if (auto library = platform::LoadLibraryByName(dllName)) return library;
  }

  // Second place: the recorder's installation folder.
  std::string installLocation;
  // Without a usable InstallLocation the search ends with null, and neither bFallback nor bFatal
  // is set.
  if (!ReadInstallLocation(installLocation)) return nullptr;
  if (auto library = platform::LoadLibraryFromPath(MakeInstallLibraryPath(installLocation, dllName)))
    return library;

  // Keeps the code that failed before nCode is overwritten with the fallback; the log lines need
  // both.
  result.nFailedCode = code;
  result.bFallback = true;
  result.nCode = kFallbackLanguageCode;
  auto library = platform::LoadLibraryByName(GetLanguageDllName(kFallbackLanguageCode));
  if (!library) result.bFatal = true;
  return library;
}

// The steps follow the order in which LoadLanguageLibrary set the flags, and more than one can
// apply.
platform::LanguageLibraryHandle LoadLanguageResources(CRecoverLog& log) {
  LangLoadResult result;
  platform::LanguageLibraryHandle library = LoadLanguageLibrary(result);
  if (result.bReadError) {
    WriteLanguageValue(kFallbackLanguageCode);
    log.WriteLog(kModule, __LINE__, 1, kLogInf, -1, -1,
                 "{1091}Read err and Create Regkey Language. (default Lang Code)");
  }
  if (result.nDetectedCode != 0) {
    WriteLanguageValue(result.nDetectedCode);
    log.WriteLog(kModule, __LINE__, 1, kLogInf, -1, -1,
                 "{1094}Change Regkey Language.[(999)->Language Code = %d]", result.nDetectedCode);
  }
  if (result.nFailedCode != 0) {
    log.WriteLog(kModule, __LINE__, 1, kLogErr, -1, -1, "{3010}Failed to load %s",
                 GetLanguageDllName(result.nFailedCode).c_str());
  }
  if (result.bFallback) {
    // Comes after the write of the detected code, so the fallback wins: if code 4 was detected but
    // its library failed, Language is set to 4 and then to 1.
    WriteLanguageValue(kFallbackLanguageCode);
    log.WriteLog(kModule, __LINE__, 1, kLogInf, -1, -1,
                 "{1095}Dll Load Err! Change Regkey Language.[(%d) ->(%d)]", result.nFailedCode,
                 kFallbackLanguageCode);
  }
  if (result.bFatal) {
    std::string name = GetLanguageDllName(kFallbackLanguageCode);
    log.WriteLog(kModule, __LINE__, 1, kLogErr, -1, -1, "{3010}Failed to load %s", name.c_str());
    // The text is built in because no language library is there to supply a translated one.
    platform::ShowMessageBox("Failed to load language dll file.Check the language dll file. (" + name + ")",
                             platform::GetApplicationTitle());
  }
  return library;
}

std::string DescribeLanguageLibrarySearch() {
  const std::string key = std::string("HKEY_CURRENT_USER\\") + platform::kRecorderRegistryKey;
  const std::string where = "the registry file " + platform::RegistryFilePath();
  std::unique_ptr<platform::RegistryKey> registry;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, registry) != platform::kRegOk || !registry)
    return "no language library: " + where + " has no key " + key +
           " (its values Language and InstallLocation choose the library and where it lies)";
  const char* valueName = IsRecorderInClientMode() ? kLanguageClientValueName : kLanguageValueName;
  bool readError = false;
  const int code = ReadLanguageValue(valueName, readError);
  // For code 12 this yields the name stored by LoadLanguageLibrary; before a load row 12 is empty
  // and the text would say there is no such code.
  const std::string name = GetLanguageDllName(readError ? kFallbackLanguageCode : code);
  std::string text = "no language library: " + key + " in " + where + " gives " + valueName + " " +
                     (readError ? "(unreadable)" : std::to_string(code));
  text += name.empty() ? " (no such language code)"
                       : ", so " + name + " was looked for in " + platform::GetModuleFolder();
  std::string installLocation;
  text += ReadInstallLocation(installLocation) ? " and in InstallLocation " + installLocation
                                               : "; InstallLocation is not set";
  return text;
}

std::string LoadLangString(int id) {
  // A negative id would turn into a large unsigned one in the cast below.
  if (id < 0) return {};
  std::u16string text = platform::LoadResourceString(static_cast<uint32_t>(id));
  return CutUtf8(platform::Utf16ToUtf8(text), kMaxLangStringBytes);
}

void ResetLanguageTableForTesting() { g_languageTable = InitialLanguageTable(); }
