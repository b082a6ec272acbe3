#pragma once
// The next minute's file of a recording and its first whole-minute entry,
// which tell how long the last entry of a file ending at second 59 lasts;
// on the disk or on a header region read once.
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

// The same recording's file for the following minute, or empty.
std::string GetNextMinuteFile(const std::string& path);

// The path GetNextMinuteFile would give when that file exists and is not
// empty, without looking at the disk; empty where it gives none anyway.
std::string NextMinuteCandidate(const std::string& path);

// Time text of the first video entry at second 0, or empty.
std::string GetFirstWholeMinuteTime(const std::string& path);

// GetFirstWholeMinuteTime on the file's region. For the region of
// NextMinuteCandidate(path) it equals GetFirstWholeMinuteTime of
// GetNextMinuteFile(path): a missing or empty file gives empty either way.
std::string FirstWholeMinuteTimeOfRegion(const CTavHeaderRegion& region);
