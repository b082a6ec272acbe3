#pragma once
// Repair of damaged recording files.
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/recfile/TavFormat.h"

// A file operation (open, read, write, flush, rename) failed: the file says
// nothing about its own state, so it must be kept for a later try.
inline constexpr int kTavRepairIoError = -5;

// Repairs the file so that its tables, its length and its data agree again.
// The repair works on a hidden copy beside the file that replaces it in one
// rename, so the file is either the original or the whole repair. The copy
// gets only what the repaired file keeps (all of the data where a rescan must
// search it), and never the zero bytes of a sparse file. 0 on
// success, -1 when the file cannot be repaired, kTavRepairIoError when a file
// operation failed; on both failures the file is unchanged.
int ReconstructTav(const std::string& path);

// 1 when the check rejects the file as unusable only because the entries of
// its video or audio table do not follow each other (header and codec sound,
// no negative video offset or size): the repair then moves the video entries
// whose frames it finds together and cuts the audio table at its gap,
// keeping the video. 0 when not; kTavRepairIoError when the file could not
// be read.
int HasBrokenChainOnly(const std::string& path);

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
