#pragma once
// Reading the header and tables of a recording file, from the file or from
// its header region read into memory, and writing the header region and its
// header sum.
#include <cstdint>
#include <vector>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavHeaderRegion.h"

// Reads the 68-byte header at offset 0. False on a short read.
bool ReadFileHeader(const CTavFile& file, _struct_file_header& header);
// Reads `count` video entries starting at byte 68, and `count` audio entries
// directly after `videoCount` video entries. False on a short read, a negative
// count or a buffer that cannot be had. A count of 0 gives an empty table.
bool ReadVideoTable(const CTavFile& file, int32_t count, std::vector<_struct_video_index>& table);
bool ReadAudioTable(const CTavFile& file, int32_t videoCount, int32_t count,
                    std::vector<_struct_audio_index>& table);

// Writes the whole header region of `header.data_offset` bytes from offset 0:
// zeros, then the header, the video table, the audio table and, when `sizes`
// is given, the data sizes record. The header's counts are taken from the
// tables. header_sum is left 0 (call WriteHeaderSum after). Gives 0, or -1
// when the tables do not fit the header region or the write fails (nothing
// is written then).
int WriteHeaderRegion(CTavFile& file, const _struct_file_header& header,
                      const std::vector<_struct_video_index>& video,
                      const std::vector<_struct_audio_index>& audio, const _struct_data_sizes* sizes);

// Recomputes header_sum (the byte sum of offsets 0 .. data_offset - 5) and
// writes it at data_offset - 4. 0, or -1 on a failed read or write.
int WriteHeaderSum(CTavFile& file);

// The same reads on a region in memory; false where the same read of the
// file would come short.
bool ReadFileHeader(const CTavHeaderRegion& region, _struct_file_header& header);
bool ReadVideoTable(const CTavHeaderRegion& region, int32_t count, std::vector<_struct_video_index>& table);
bool ReadAudioTable(const CTavHeaderRegion& region, int32_t videoCount, int32_t count,
                    std::vector<_struct_audio_index>& table);
