#pragma once
// GetSoundFromFile: whether a recording has sound, from its header alone, on
// the disk or on its header region read once.
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

// 1 when the file has audio entries, else 0 (also when unreadable).
int GetSoundFromFile(const std::string& path);

// GetSoundFromFile on the file's region.
int SoundOfRegion(const CTavHeaderRegion& region);
