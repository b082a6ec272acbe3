#pragma once
// The ".tav" recording file: its records, their little-endian encoding, the
// consistency check, the header sum, time texts and the working buffers.
//
// Records are always encoded and decoded field by field; nothing here depends
// on the compiler's struct layout.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recovery/recfile/TavFile.h"

// A FILETIME: 100-nanosecond intervals since 1 January 1601, wall-clock time.
using TavFileTime = uint64_t;

inline constexpr size_t kTavHeaderSize = 68;
inline constexpr size_t kTavVideoIndexSize = 24;
inline constexpr size_t kTavAudioIndexSize = 20;
inline constexpr size_t kTavDataSizesSize = 8;
inline constexpr size_t kTavHeaderSumSize = 4;
inline constexpr int64_t kTavFileTimePerMs = 10000;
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

// ---- reading and writing the header region ---------------------------------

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
                      const std::vector<_struct_audio_index>& audio,
                      const _struct_data_sizes* sizes);

// 0 when the file is sound; -1 open/read/buffer failure; -2 unusable header
// (codec, data_offset, broken chain, absurd count, file no longer than
// data_offset); -3 length differs from the described one, or file_end is 0.
// A negative count describes an empty table.
int CheckTavFile(const std::string& path);

// Recomputes header_sum (the byte sum of offsets 0 .. data_offset - 5) and
// writes it at data_offset - 4. 0, or -1 on a failed read or write.
int WriteHeaderSum(CTavFile& file);

// ---- time ------------------------------------------------------------------

struct TavTimeFields {
  int64_t year = 1601;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Calendar fields of a FILETIME, without any time-zone shift.
TavTimeFields FileTimeToFields(TavFileTime time);
// FILETIME of calendar fields; false when a field is out of its range or the
// moment lies before 1601 or beyond the FILETIME range.
bool FieldsToFileTime(const TavTimeFields& fields, TavFileTime& time);
// Shorthand for building moments; gives 0 for invalid fields.
TavFileTime MakeFileTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
// time + milliseconds, held at 0 and at the largest FILETIME instead of wrapping.
TavFileTime AddMilliseconds(TavFileTime time, int64_t milliseconds);

// The 17-digit time text (yyyymmddhhmmssmmm); a field with more digits than
// its width keeps only its last digits.
std::string FormatTimeText(const TavTimeFields& fields);
// text(X): the time text of a FILETIME.
std::string FormatTimeText(TavFileTime time);
// FILETIME of a time text; 0 when the text is not 17 digits or names no
// valid moment.
TavFileTime ParseTimeText(const std::string& text);

// ---- working buffers -------------------------------------------------------

// A heap buffer and its recorded capacity; released by its destructor.
struct TavBuffer {
  std::unique_ptr<uint8_t[]> data;
  size_t capacity = 0;
  uint8_t* get() const { return data.get(); }
};

// Largest buffer the recording code ever asks for; a bigger request comes
// from a damaged file and fails instead of allocating.
inline constexpr size_t kTavMaxBufferSize = size_t{256} << 20;

// Raises `requested` to the next multiple of 1024 and grows `buffer` to it
// (keeping its contents) unless it is already large enough. 0, or -1 with the
// capacity 0 when the memory cannot be had.
int ReserveBuffer(size_t requested, TavBuffer& buffer);
// Releases the buffer and clears the pointer and capacity.
void FreeBuffer(TavBuffer& buffer);
