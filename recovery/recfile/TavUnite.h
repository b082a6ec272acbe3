#pragma once
// Uniting an extended recording file with its main file.
#include <cstdint>
#include <functional>
#include <string>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"

// Merges the extended file into the main file in time order. The merged file
// (header sum included) is written beside the main file and renamed over it;
// only then is the extended file deleted. 0 on success. -1 when the inputs
// cannot be united by their content (a table beyond the header region, an
// entry with a negative offset or size, more than 2 GB of data, merged tables
// too large for the header region): the main file is
// kept, or replaced by the extended file when that held more entries, and the
// extended file is gone. kTavIoError when both files were kept.
int UniteTavData(const std::string& mainPath, const std::string& extendedPath);

// Takes a file that a unite gives up out of its place (into a quarantine,
// say): true when it is gone from `path`.
using TavGiveUp = std::function<bool(const std::string& path)>;
// UniteTavData, where the file given up at a -1 leaves through `giveUp`
// instead of being deleted or renamed over; an empty `giveUp` deletes as
// above. When the main file has left but the extended file cannot take its
// name, the result is kTavIoError and the extended file stays a recording
// of its own.
int UniteTavData(const std::string& mainPath, const std::string& extendedPath, const TavGiveUp& giveUp);

// Copies `length` bytes from `source` at `sourceOffset` to `target` at
// `targetOffset` through one heap buffer. 0, or -1 when the buffer cannot be
// had, the read comes short or the write fails.
int CopyFileBlock(int64_t length, CTavFile& target, int64_t targetOffset, const CTavFile& source,
                  int64_t sourceOffset);
