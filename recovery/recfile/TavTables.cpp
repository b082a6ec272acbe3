// Reading the header and tables of a recording file from the file or from its
// header region in memory; writing the header region and the header sum.
#include "recovery/recfile/TavTables.h"

#include "recovery/recfile/TavBuffer.h"

namespace {

// Source is a CTavFile or a CTavHeaderRegion: the same reads, from the disk
// or from the region already in memory.
template <typename Entry, typename Decode, typename Source>
bool ReadTable(const Source& file, int64_t at, int32_t count, size_t entrySize, Decode decode,
               std::vector<Entry>& table) {
  // Cleared first and resized only after the whole read succeeded, so a failure leaves an empty
  // table and never old or half-decoded rows.
  table.clear();
  if (count < 0) return false;
  if (count == 0) return true;
  // A table never extends beyond the largest header region; a count that says
  // otherwise is absurd and must not size an allocation.
  if (at + int64_t{count} * static_cast<int64_t>(entrySize) > kTavLargestDataOffset) return false;
  TavBuffer buffer;
  const size_t bytes = static_cast<size_t>(count) * entrySize;
  if (ReserveBuffer(bytes, buffer) != 0) return false;
  if (!file.ReadExactly(at, buffer.get(), bytes)) return false;
  table.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < table.size(); ++i) decode(buffer.get() + i * entrySize, table[i]);
  return true;
}

// Decodes only after all the bytes arrived, so a failed read leaves the caller's header as it was.
template <typename Source>
bool ReadHeaderFrom(const Source& file, _struct_file_header& header) {
  uint8_t bytes[kTavHeaderSize];
  if (!file.ReadExactly(0, bytes, sizeof bytes)) return false;
  DecodeFileHeader(bytes, header);
  return true;
}

template <typename Source>
bool ReadVideoTableFrom(const Source& file, int32_t count, std::vector<_struct_video_index>& table) {
  return ReadTable(file, static_cast<int64_t>(kTavHeaderSize), count, kTavVideoIndexSize, DecodeVideoIndex,
                   table);
}

template <typename Source>
bool ReadAudioTableFrom(const Source& file, int32_t videoCount, int32_t count,
                        std::vector<_struct_audio_index>& table) {
  // A negative count would place the audio table before the end of the header: -1 would start it
  // one video entry too early, among the header's own bytes.
  if (videoCount < 0) return false;
  const int64_t at =
      static_cast<int64_t>(kTavHeaderSize) + int64_t{videoCount} * static_cast<int64_t>(kTavVideoIndexSize);
  return ReadTable(file, at, count, kTavAudioIndexSize, DecodeAudioIndex, table);
}

}  // namespace

bool ReadFileHeader(const CTavFile& file, _struct_file_header& header) {
  return ReadHeaderFrom(file, header);
}

bool ReadVideoTable(const CTavFile& file, int32_t count, std::vector<_struct_video_index>& table) {
  return ReadVideoTableFrom(file, count, table);
}

bool ReadAudioTable(const CTavFile& file, int32_t videoCount, int32_t count,
                    std::vector<_struct_audio_index>& table) {
  return ReadAudioTableFrom(file, videoCount, count, table);
}

bool ReadFileHeader(const CTavHeaderRegion& region, _struct_file_header& header) {
  return ReadHeaderFrom(region, header);
}

bool ReadVideoTable(const CTavHeaderRegion& region, int32_t count, std::vector<_struct_video_index>& table) {
  return ReadVideoTableFrom(region, count, table);
}

bool ReadAudioTable(const CTavHeaderRegion& region, int32_t videoCount, int32_t count,
                    std::vector<_struct_audio_index>& table) {
  return ReadAudioTableFrom(region, videoCount, count, table);
}

int WriteHeaderRegion(CTavFile& file, const _struct_file_header& header,
                      const std::vector<_struct_video_index>& video,
                      const std::vector<_struct_audio_index>& audio, const _struct_data_sizes* sizes) {
  const int64_t dataOffset = header.data_offset;
  // Both tests come before data_offset sizes the vector. The encoders below advance `at` without a
  // bound of their own, so the fit test is what keeps them inside the region.
  if (dataOffset > kTavLargestDataOffset ||
      !TablesFitHeaderRegion(dataOffset, static_cast<int64_t>(video.size()),
                             static_cast<int64_t>(audio.size()), sizes != nullptr)) {
    return -1;
  }
  // The zeros also cover the gap after the tables and the place of the header sum, so nothing of
  // an earlier, longer table survives in the file.
  std::vector<uint8_t> region(static_cast<size_t>(dataOffset), 0);
  // The counts are set in a copy: they agree with the rows written here, while the caller's header
  // keeps its own.
  _struct_file_header counted = header;
  counted.video_count = static_cast<int32_t>(video.size());
  counted.audio_count = static_cast<int32_t>(audio.size());
  uint8_t* at = region.data();
  EncodeFileHeader(counted, at);
  at += kTavHeaderSize;
  for (const auto& entry : video) {
    EncodeVideoIndex(entry, at);
    at += kTavVideoIndexSize;
  }
  for (const auto& entry : audio) {
    EncodeAudioIndex(entry, at);
    at += kTavAudioIndexSize;
  }
  // This record has no fixed offset: it follows the last audio entry directly, so its place
  // depends on both counts.
  if (sizes) EncodeDataSizes(*sizes, at);
  return file.WriteAt(0, region.data(), region.size()) ? 0 : -1;
}

// Works from the bytes in the file, not from a header in memory, so it must run after the last
// write to the header region; any later change there leaves the sum stale.
int WriteHeaderSum(CTavFile& file) {
  _struct_file_header header;
  if (!ReadFileHeader(file, header)) return -1;
  const int64_t dataOffset = header.data_offset;
  // The region must hold at least the header and the sum. With 68 and 4 bytes the smallest offset
  // is 72: the 68 header bytes are summed and the sum is written at 68.
  if (dataOffset < static_cast<int64_t>(kTavHeaderSize + kTavHeaderSumSize) ||
      dataOffset > kTavLargestDataOffset) {
    return -1;
  }
  const size_t summed = static_cast<size_t>(dataOffset) - kTavHeaderSumSize;
  std::vector<uint8_t> region(summed);
  if (!file.ReadExactly(0, region.data(), summed)) return -1;
  // Cannot wrap: even 64 KiB of bytes 255 add up to only 16711680.
  uint32_t sum = 0;
  for (uint8_t byte : region) sum += byte;
  uint8_t bytes[4];
  // Lowest byte first whatever the machine's byte order: a sum of 0x00012345 is stored as 45 23 01
  // 00.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(sum >> (8 * i));
  return file.WriteAt(dataOffset - static_cast<int64_t>(kTavHeaderSumSize), bytes, 4) ? 0 : -1;
}
