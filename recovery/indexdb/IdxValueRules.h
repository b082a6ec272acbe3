#pragma once
// The values the recorder may have stored in an idx_tb row. An old row's
// property is taken over only when it lies in its range.
#include <cstdint>
#include <string>

namespace idxdb {

inline constexpr std::size_t kMaxKeywordLength = 160;

bool IsValidSound(int32_t value);
bool IsValidFormat(int32_t value);
bool IsValidQuality(int32_t value);
bool IsValidResolution(int32_t value);
bool IsValidInterval(int32_t value);
bool IsValidRecMode(int32_t value);
bool IsValidRecTrigger(int32_t value);
// Every character "0"-"9" or "A"-"F"; the empty text counts.
bool IsUpperHexText(const std::string& text);
// At most 160 characters, all upper-case hex digits.
bool IsValidKeyword(const std::string& text);

}  // namespace idxdb
