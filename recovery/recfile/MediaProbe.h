#pragma once
// The resolution code of a recording, learned from its first picture, its
// MPEG-4 stream configuration or its H.264 header; on the disk or on its
// header region read once.
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

// Resolution code 0 to 69; 0 also for every failure (the code of 640 x 480).
int GetResolutionFromFile(const std::string& path);

// GetResolutionFromFile on the file's region, a JPEG picture size taken from
// the start of its decode where that settles it.
int ResolutionOfRegion(const CTavHeaderRegion& region);
