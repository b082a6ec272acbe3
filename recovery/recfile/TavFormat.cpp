// The recording file's records encoded field by field in little-endian
// order, and the rules a header and its tables follow.
#include "recovery/recfile/TavFormat.h"

#include <cstring>

namespace {

// Turns raw bytes into records and back at fixed offsets, and judges the decoded values. The small
// get and put helpers fix the byte order for all numbers wider than a byte, and each Decode must
// keep the offsets of its Encode. Nothing here touches a file or checks a buffer's length: callers
// pass at least the record's size in bytes. The codec rules go through VideoKindOfCodec, and the
// table checks share two templates for video and audio.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Bytes FF FF FF FF come back as -1, so negative values in a damaged table survive decoding.
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

uint64_t GetU64(const uint8_t* p) { return uint64_t{GetU32(p)} | (uint64_t{GetU32(p + 4)} << 32); }

void PutU32(uint32_t value, uint8_t* p) {
  // Lowest byte first whatever the machine's own order: 65536 is stored as 00 00 01 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutI32(int32_t value, uint8_t* p) { PutU32(static_cast<uint32_t>(value), p); }

void PutU64(uint64_t value, uint8_t* p) {
  PutU32(static_cast<uint32_t>(value), p);
  PutU32(static_cast<uint32_t>(value >> 32), p + 4);
}

template <typename Entry>
bool IsChainSound(const std::vector<Entry>& table) {
  // Written as i + 1 so the unsigned size cannot wrap below zero; an empty table or a single entry
  // passes.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    // Summed in 64 bits, since two large 32-bit values could overflow. An entry at 0 of size 500
    // needs its successor at 500.
    if (int64_t{table[i].offset} + table[i].size != table[i + 1].offset) return false;
  }
  return true;
}

template <typename Entry>
int64_t DataSize(const std::vector<Entry>& table) {
  // Looks at the last entry alone, so it gives the end of the whole data only once the chain is
  // known to be sound.
  return table.empty() ? 0 : int64_t{table.back().offset} + table.back().size;
}

}  // namespace

void DecodeFileHeader(const uint8_t* bytes, _struct_file_header& header) {
  header.data_offset = GetI32(bytes + 0);
  header.codec = bytes[4];
  // Reserved bytes are carried along so that decoding and encoding again reproduces all 68 bytes.
  std::memcpy(header.reserved1, bytes + 5, 3);
  header.file_start = GetU64(bytes + 8);
  header.file_end = GetU64(bytes + 16);
  std::memcpy(header.reserved2, bytes + 24, 4);
  std::memcpy(header.stream_info, bytes + 28, 32);
  header.video_count = GetI32(bytes + 60);
  header.audio_count = GetI32(bytes + 64);
}

void EncodeFileHeader(const _struct_file_header& header, uint8_t* bytes) {
  PutI32(header.data_offset, bytes + 0);
  bytes[4] = header.codec;
  std::memcpy(bytes + 5, header.reserved1, 3);
  PutU64(header.file_start, bytes + 8);
  PutU64(header.file_end, bytes + 16);
  std::memcpy(bytes + 24, header.reserved2, 4);
  std::memcpy(bytes + 28, header.stream_info, 32);
  PutI32(header.video_count, bytes + 60);
  PutI32(header.audio_count, bytes + 64);
}

void DecodeVideoIndex(const uint8_t* bytes, _struct_video_index& entry) {
  entry.offset = GetI32(bytes + 0);
  entry.size = GetI32(bytes + 4);
  entry.time = GetU64(bytes + 8);
  std::memcpy(entry.reserved, bytes + 16, 4);
  entry.extra_frames = GetI32(bytes + 20);
}

void EncodeVideoIndex(const _struct_video_index& entry, uint8_t* bytes) {
  PutI32(entry.offset, bytes + 0);
  PutI32(entry.size, bytes + 4);
  PutU64(entry.time, bytes + 8);
  std::memcpy(bytes + 16, entry.reserved, 4);
  PutI32(entry.extra_frames, bytes + 20);
}

void DecodeAudioIndex(const uint8_t* bytes, _struct_audio_index& entry) {
  entry.offset = GetI32(bytes + 0);
  entry.size = GetI32(bytes + 4);
  entry.time = GetU64(bytes + 8);
  std::memcpy(entry.reserved, bytes + 16, 4);
}

void EncodeAudioIndex(const _struct_audio_index& entry, uint8_t* bytes) {
  PutI32(entry.offset, bytes + 0);
  PutI32(entry.size, bytes + 4);
  PutU64(entry.time, bytes + 8);
  std::memcpy(bytes + 16, entry.reserved, 4);
}

void EncodeDataSizes(const _struct_data_sizes& sizes, uint8_t* bytes) {
  PutI32(sizes.video_size, bytes + 0);
  PutI32(sizes.audio_size, bytes + 4);
}

int32_t StreamInfoWidth(const _struct_file_header& header) { return GetI32(header.stream_info + 0); }

int32_t StreamInfoHeight(const _struct_file_header& header) { return GetI32(header.stream_info + 4); }

void SetStreamInfoSize(_struct_file_header& header, int32_t width, int32_t height) {
  // Overwrites the first 8 bytes of stream_info; the other 24 keep what they held.
  PutI32(width, header.stream_info + 0);
  PutI32(height, header.stream_info + 4);
}

TavVideoKind VideoKindOfCodec(int codec) {
  switch (codec) {
    case static_cast<int>(TavCodec::Jpeg): return TavVideoKind::Jpeg;
    case static_cast<int>(TavCodec::Mpeg4): return TavVideoKind::Mpeg4;
    case static_cast<int>(TavCodec::H264):
    case static_cast<int>(TavCodec::H264Alt): return TavVideoKind::H264;
    default: return TavVideoKind::Unknown;
  }
}

TavVideoKind ProbedVideoKindOfCodec(uint8_t codec) {
  // Byte 200 becomes -56 and ends up Unknown, while 7 skips the lookup and counts as H264, though
  // VideoKindOfCodec calls it Unknown.
  const int code = codec < 128 ? codec : codec - 256;  // a signed byte on disk
  if (code < static_cast<int>(TavCodec::H264)) return VideoKindOfCodec(code);
  return TavVideoKind::H264;
}

int32_t RequiredDataOffset(int codec) {
  switch (VideoKindOfCodec(codec)) {
    case TavVideoKind::Jpeg: return static_cast<int32_t>(kTavLargestDataOffset);
    case TavVideoKind::Mpeg4: return 4096;
    case TavVideoKind::H264: return 16384;
    default: return -1;
  }
}

int32_t DescribedEntries(int32_t count) { return count > 0 ? count : 0; }

bool TablesFitHeaderRegion(int64_t dataOffset, int64_t videoCount, int64_t audioCount, bool withDataSizes) {
  // A negative count would shrink the sum below and could hide an oversized other table.
  if (videoCount < 0 || audioCount < 0) return false;
  // With 4096 bytes, no audio and no data sizes, 167 video entries need 4080 and fit; 168 need
  // 4104 and do not.
  const int64_t needed =
      static_cast<int64_t>(kTavHeaderSize) + videoCount * static_cast<int64_t>(kTavVideoIndexSize) +
      audioCount * static_cast<int64_t>(kTavAudioIndexSize) +
      (withDataSizes ? static_cast<int64_t>(kTavDataSizesSize) : 0) + static_cast<int64_t>(kTavHeaderSumSize);
  return needed <= dataOffset;
}

int64_t VideoDataSize(const std::vector<_struct_video_index>& table) { return DataSize(table); }
int64_t AudioDataSize(const std::vector<_struct_audio_index>& table) { return DataSize(table); }
bool IsVideoChainSound(const std::vector<_struct_video_index>& table) { return IsChainSound(table); }
bool IsAudioChainSound(const std::vector<_struct_audio_index>& table) { return IsChainSound(table); }
