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
// The largest header region of any codec (data_offset of JPEG): no table
// reaches beyond it.
inline constexpr int64_t kTavLargestDataOffset = 65536;

// The codec byte of the header. Codes 2 and 3 are both H.264 and are treated
// alike everywhere; a damaged header may hold any other byte.
enum class TavCodec : uint8_t { Jpeg = 0, Mpeg4 = 1, H264 = 2, H264Alt = 3 };

// The kind of video a codec byte stands for.
enum class TavVideoKind { Jpeg, Mpeg4, H264, Unknown };

// Codes 0 to 3 as above; every other code is Unknown (no data_offset, no
// frame check, no rescan).
TavVideoKind VideoKindOfCodec(int codec);
// The media probe's reading of the codec byte: taken as a signed byte, where
// every code of 2 and above counts as H.264 (picture size from stream_info)
// and a negative code as Unknown (no picture size).
TavVideoKind ProbedVideoKindOfCodec(uint8_t codec);

// A recording-file operation whose file operation failed (open, read, write,
// flush, rename, or a read that came short of bytes the tables say are
// there): the file says nothing about its own state and the files are as
// they were, so the caller keeps them for a later run.
inline constexpr int kTavIoError = -5;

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

// The data_offset that a codec requires: 65536 (JPEG, kTavLargestDataOffset),
// 4096 (MPEG-4), 16384 (H.264); -1 for any other codec.
int32_t RequiredDataOffset(int codec);

// The entries a header count describes: a negative count describes none
// (the tables are read only for a count above 0).
int32_t DescribedEntries(int32_t count);

// True when both counts are non-negative and the header region of
// `data_offset` bytes can hold the header, both tables, the data sizes record
// (when `withDataSizes`) and header_sum. Counts that fail this are absurd: the
// tables they describe would run into the data area.
bool TablesFitHeaderRegion(int64_t dataOffset, int64_t videoCount, int64_t audioCount, bool withDataSizes);

// offset + size of the last entry, or 0 for an empty table (64-bit, no overflow).
int64_t VideoDataSize(const std::vector<_struct_video_index>& table);
int64_t AudioDataSize(const std::vector<_struct_audio_index>& table);
// True when every entry ends where the next begins.
bool IsVideoChainSound(const std::vector<_struct_video_index>& table);
bool IsAudioChainSound(const std::vector<_struct_audio_index>& table);
