/*
 * Range checks for single stored values, each a pure function that accepts a fixed range, a list
 * of values, a single set bit or upper-case hex text.
 */
#include "recovery/indexdb/IdxValueRules.h"

#include <algorithm>
#include <array>

namespace idxdb {
namespace {

bool IsSingleBitUpTo(int32_t value, int32_t highest) {
  // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
  // 64. Testing for a positive value first also keeps value - 1 from overflowing.
  return value > 0 && value <= highest && (value & (value - 1)) == 0;
}

}  // namespace

bool IsValidSound(int32_t value) { return value == 0 || value == 1; }

bool IsValidFormat(int32_t value) { return value >= 0 && value <= 2; }

bool IsValidQuality(int32_t value) { return (value >= 0 && value <= 2) || (value >= 10 && value <= 19); }

bool IsValidResolution(int32_t value) { return value >= 0 && value <= 69; }

bool IsValidInterval(int32_t value) {
  static constexpr std::array<int32_t, 16> kIntervals = {
      0, 200, 250, 333, 500, 1000, 2000, 5000, 10000, 30000, 60000, 120000, 300000, 600000, 1800000, 3600000};
  return std::find(kIntervals.begin(), kIntervals.end(), value) != kIntervals.end();
}

// Accepts 1, 2, 4 and so on up to 64; zero and combined bits fail.
bool IsValidRecMode(int32_t value) { return IsSingleBitUpTo(value, 64); }

bool IsValidRecTrigger(int32_t value) { return IsSingleBitUpTo(value, 1024); }

bool IsUpperHexText(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

bool IsValidKeyword(const std::string& text) {
  return text.size() <= kMaxKeywordLength && IsUpperHexText(text);
}

}  // namespace idxdb
