#pragma once
// The ".tav" recording file: its records and sizes, their little-endian
// encoding and the rules a header and its tables follow.
//
// Records are always encoded and decoded field by field; nothing here depends
// on the compiler's struct layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recovery/recfile/TavTime.h"

inline constexpr size_t kTavHeaderSize = 68;
inline constexpr size_t kTavVideoIndexSize = 24;
inline constexpr size_t kTavAudioIndexSize = 20;
inline constexpr size_t kTavDataSizesSize = 8;
inline constexpr size_t kTavHeaderSumSize = 4;
// The largest header region of any codec (data_offset of codec 0): no table
// reaches beyond it.
inline constexpr int64_t kTavLargestDataOffset = 65536;

struct _struct_file_header {
  int32_t data_offset = 0;
  uint8_t codec = 0;
  uint8_t reserved1[3] = {0, 0, 0};
  TavFileTime file_start = 0;
  TavFileTime file_end = 0;
  uint8_t reserved2[4] = {0, 0, 0, 0};
  uint8_t stream_info[32] = {};
  int32_t video_count = 0;
  int32_t audio_count = 0;
};

struct _struct_video_index {
  int32_t offset = 0;
  int32_t size = 0;
  TavFileTime time = 0;
  uint8_t reserved[4] = {0, 0, 0, 0};
  int32_t extra_frames = 0;
};

struct _struct_audio_index {
  int32_t offset = 0;
  int32_t size = 0;
  TavFileTime time = 0;
  uint8_t reserved[4] = {0, 0, 0, 0};
};

struct _struct_data_sizes {
  int32_t video_size = 0;
  int32_t audio_size = 0;
};

// ---- little-endian encoding of the records --------------------------------

void DecodeFileHeader(const uint8_t* bytes, _struct_file_header& header);
void EncodeFileHeader(const _struct_file_header& header, uint8_t* bytes);
void DecodeVideoIndex(const uint8_t* bytes, _struct_video_index& entry);
void EncodeVideoIndex(const _struct_video_index& entry, uint8_t* bytes);
void DecodeAudioIndex(const uint8_t* bytes, _struct_audio_index& entry);
void EncodeAudioIndex(const _struct_audio_index& entry, uint8_t* bytes);
void EncodeDataSizes(const _struct_data_sizes& sizes, uint8_t* bytes);

// Picture size of codecs 2 and 3, kept in stream_info.
int32_t StreamInfoWidth(const _struct_file_header& header);
int32_t StreamInfoHeight(const _struct_file_header& header);
void SetStreamInfoSize(_struct_file_header& header, int32_t width, int32_t height);

// ---- header rules ----------------------------------------------------------

// The data_offset that a codec requires: 65536 (0), 4096 (1), 16384 (2, 3);
// -1 for any other codec.
int32_t RequiredDataOffset(int codec);

// The entries a header count describes: a negative count describes none
// (the tables are read only for a count above 0).
int32_t DescribedEntries(int32_t count);

// True when both counts are non-negative and the header region of
// `data_offset` bytes can hold the header, both tables, the data sizes record
// (when `withDataSizes`) and header_sum. Counts that fail this are absurd: the
// tables they describe would run into the data area.
bool TablesFitHeaderRegion(int64_t dataOffset, int64_t videoCount, int64_t audioCount,
                           bool withDataSizes);

// offset + size of the last entry, or 0 for an empty table (64-bit, no overflow).
int64_t VideoDataSize(const std::vector<_struct_video_index>& table);
int64_t AudioDataSize(const std::vector<_struct_audio_index>& table);
// True when every entry ends where the next begins.
bool IsVideoChainSound(const std::vector<_struct_video_index>& table);
bool IsAudioChainSound(const std::vector<_struct_audio_index>& table);
