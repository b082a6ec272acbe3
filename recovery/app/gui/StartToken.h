#pragma once
// The start token the recorder passes on the command line. It is a setting
// shared with the recorder: the text value "StartToken" of the recorder's
// registry key, with the built-in token when that value is absent.
#include <string>

inline constexpr const char* kStartTokenValueName = "StartToken";

std::string ReadStartToken();

// True when the plain parameter equals the start token (exact, with case).
bool IsValidStartToken(const std::string& plainParameter);
