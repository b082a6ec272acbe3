#pragma once
// Frame checks and rescans of the video data area of a recording file, the
// steps of the repair that look at the frames themselves.
#include <cstdint>
#include <vector>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"

// A file operation (open, read, write, flush, rename) failed: the file says
// nothing about its own state, so it must be kept for a later try.
inline constexpr int kTavRepairIoError = -5;

// Frame checks: 0 all entries sound; -1 the first entry does not fit in the
// file; -2 a later entry does not fit (header.video_count lowered to the
// entries before it); -3 an entry lacks its markers; kTavRepairIoError an
// entry's bytes could not be read.
int CheckJpegFrames(const CTavFile& file, _struct_file_header& header,
                    const std::vector<_struct_video_index>& table, int64_t fileLength);
int CheckMpeg4Frames(const CTavFile& file, _struct_file_header& header,
                     const std::vector<_struct_video_index>& table, int64_t fileLength);
int CheckH264Frames(const CTavFile& file, _struct_file_header& header,
                    const std::vector<_struct_video_index>& table, int64_t fileLength);

// Rescans: find the entries in the data area again by their markers, keep
// every one whose length matches a recorded size, move the kept ones together
// from the start of the data area, rebuild the table (header.video_count and
// `table` shrink to the kept entries) and cut the file after them. 0; -1 when
// nothing was found (the file is then untouched) or the kept data outgrows
// the table's offsets; kTavRepairIoError when a read, move or cut failed.
int RescanJpegFrames(CTavFile& file, _struct_file_header& header,
                     std::vector<_struct_video_index>& table);
int RescanMpeg4Frames(CTavFile& file, _struct_file_header& header,
                      std::vector<_struct_video_index>& table);
int RescanH264Frames(CTavFile& file, _struct_file_header& header,
                     std::vector<_struct_video_index>& table);

// Copies `length` bytes from `source` to `target` within the file through one
// buffer holding the whole range (so the ranges may overlap). Bytes that
// cannot be read are written as zeros. 0, or -1 on a failed read, write or
// allocation.
int MoveFileBlock(CTavFile& file, int64_t target, int64_t source, int64_t length);
