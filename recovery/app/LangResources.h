#pragma once
// The language library of the recovery tool: chosen from the recorder's
// registry values, loaded from the program's folder (or the normal library
// search) or from the recorder's installation folder, with a fallback to
// the Japanese library.
#include <cstdint>
#include <string>

#include "platform/LanguageLibrary.h"

class CRecoverLog;

// Registry values of the recorder's key.
inline constexpr const char* kLanguageValueName = "Language";
inline constexpr const char* kLanguageClientValueName = "LanguageClient";
inline constexpr const char* kInstallLocationValueName = "InstallLocation";

inline constexpr int kFallbackLanguageCode = 1;  // Japanese
inline constexpr int kSystemLanguageCode = 12;   // the system's language
inline constexpr int kLanguageCodeCount = 13;

// What LoadLanguageLibrary found out; the caller reports it.
struct LangLoadResult {
  int32_t nCode = 0;          // code of the library finally tried
  bool bReadError = false;    // the language value could not be read; code 1 used
  int32_t nDetectedCode = 0;  // code found for the system's language (code 12)
  int32_t nFailedCode = 0;    // code whose library loaded from neither place
  bool bFallback = false;     // the library of code 1 was tried after that
  bool bFatal = false;        // the library of code 1 failed too
};

// Loads the library, writes the registry and log lines its result calls for
// and shows the message box when not even the Japanese library loads.
platform::LanguageLibraryHandle LoadLanguageResources(CRecoverLog& log);

platform::LanguageLibraryHandle LoadLanguageLibrary(LangLoadResult& result);

// Where LoadLanguageLibrary looked, for the line a start without any library
// writes to standard error: the registry file and key, the language value,
// the library name and the folders tried.
std::string DescribeLanguageLibrarySearch();

// Reads `Language` or `LanguageClient`: 0 when the key cannot be opened
// (readError stays clear); 0 with readError when the value cannot be read.
int ReadLanguageValue(const std::string& valueName, bool& readError);

// Sets `Language`, creating the key when missing; true on success.
bool WriteLanguageValue(int code);

// Library name of the first table entry with `code`; empty when none.
std::string GetLanguageDllName(int code);

// Code of the entry whose library name equals `dllName` exactly; 12 when none.
int FindLanguageCode(const std::string& dllName);

// InstallLocation + separator (unless present or the folder is empty) + name.
std::string MakeInstallLibraryPath(const std::string& installLocation, const std::string& dllName);

// String `id` of the resource library as 8-bit text, at most 511 bytes
// (never cut inside a character); empty when the library lacks it.
std::string LoadLangString(int id);

// Forgets the name found for code 12 (the table as at process start).
void ResetLanguageTableForTesting();
