#pragma once
// Frame checks and rescans of the video data area of a recording file, the
// steps of the repair that look at the frames themselves.
#include <cstdint>
#include <vector>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"

// Results of the frame checks, besides kTavIoError (an entry's bytes could not
// be read).
inline constexpr int kFramesSound = 0;
// The first entry does not fit in the file.
inline constexpr int kFramesFirstBeyondFile = -1;
// A later entry does not fit: header.video_count is lowered to the entries
// before it.
inline constexpr int kFramesCutShort = -2;
// An entry lacks its markers.
inline constexpr int kFramesMarkerMissing = -3;

// Frame checks of the three kinds of video.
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
// the table's offsets; kTavIoError when a read, move or cut failed.
int RescanJpegFrames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table);
int RescanMpeg4Frames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table);
int RescanH264Frames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table);

// Copies `length` bytes from `source` to `target` within the file through one
// buffer holding the whole range (so the ranges may overlap). Bytes that
// cannot be read are written as zeros. 0, or -1 on a failed read, write or
// allocation.
int MoveFileBlock(CTavFile& file, int64_t target, int64_t source, int64_t length);
