#pragma once
// CheckTavFile: the consistency check of a recording file, on the disk or on
// its header region read into memory.
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

// 0 when the file is sound; -1 open/read/buffer failure; -2 unusable header
// (codec, data_offset, broken chain, absurd count, file no longer than
// data_offset); -3 length differs from the described one, or file_end is 0.
// A negative count describes an empty table.
int CheckTavFile(const std::string& path);

// CheckTavFile on a region read with Read (a failed read checks the disk).
int CheckTavRegion(const CTavHeaderRegion& region);
