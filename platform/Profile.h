#pragma once
// Single-key access to profile files ("config4.ini"), with the behaviour of
// the Windows profile functions as far as this project relies on it.
#include <string>

namespace platform {

// Reads a text value; `out` receives at most bufferSize-1 bytes (260-byte
// buffer by default). Returns the number of bytes copied.
unsigned GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, std::string& out,
                                  const std::string& fileName, unsigned bufferSize = 260);

// Reads an integer value, or the default when absent.
int GetPrivateProfileIntA(const std::string& section, const std::string& key, int defaultValue,
                          const std::string& fileName);

// Replaces or adds one key (adding the section at the end when missing) and
// keeps every other byte of the file. False on failure.
bool WritePrivateProfileStringA(const std::string& section, const std::string& key, const std::string& value,
                                const std::string& fileName);

}  // namespace platform
