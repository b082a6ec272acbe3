#pragma once
// The resolution code that the index database stores for a picture size.
#include <cstdint>

// The code of width x height, 0 for every size not in the table
// (640 x 480 among them).
int ResolutionCodeOf(int32_t width, int32_t height);
