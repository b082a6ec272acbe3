#pragma once
// The resolution code of a recording, learned from its first picture, its
// MPEG-4 stream configuration or its H.264 header.
#include <string>

// Resolution code 0 to 69; 0 also for every failure (the code of 640 x 480).
int GetResolutionFromFile(const std::string& path);
