#pragma once
// Comparisons shared by the recording file tests under injected faults.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/recovery/recfile/TavTestSupport.h"

namespace testsupport {

// True when the files differ at most in the header sum in front of the data.
inline bool SameButHeaderSum(std::vector<uint8_t> a, std::vector<uint8_t> b) {
  if (a.size() != b.size() || a.size() < kTavHeaderSize) return false;
  const int32_t dataOffset = testsupport::HeaderOf(a).data_offset;
  if (dataOffset < static_cast<int32_t>(kTavHeaderSumSize) || static_cast<size_t>(dataOffset) > a.size())
    return false;
  const size_t sum = static_cast<size_t>(dataOffset) - kTavHeaderSumSize;
  std::fill_n(a.begin() + static_cast<std::ptrdiff_t>(sum), kTavHeaderSumSize, 0);
  std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(sum), kTavHeaderSumSize, 0);
  return a == b;
}

}  // namespace testsupport
