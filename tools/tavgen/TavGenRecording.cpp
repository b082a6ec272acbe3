// Recordings in memory and their file bytes.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Utf8Path.h"
#include "tools/tavgen/TavGen.h"
#include "tools/tavgen/TavGenRandom.h"

namespace tavgen {
namespace {

// Spreads the inputs over separate bits before drawing one value: index in the low 20, seed in
// bits 20 to 51, salt from 52 up. Indexes below 1048576 therefore never run into the seed bits.
// Salt 1 for video and 2 for audio keeps entry 5 of each kind on a different sequence.
uint32_t EntrySeed(uint32_t seed, int index, uint32_t salt) {
  return static_cast<uint32_t>(
      Random((uint64_t{seed} << 20) ^ (uint64_t{salt} << 52) ^ static_cast<uint64_t>(index)).Next());
}

std::vector<uint8_t> MakeVideoData(const RecordingSpec& spec, int index) {
  const uint32_t entrySeed = EntrySeed(spec.seed, index, 1);
  Random random(entrySeed);
  // Entries 0, 10, 20 and so on are intra and get the larger size range, so a recording's first
  // picture is always intra.
  const bool intra = index % 10 == 0;
  const int bytes = intra ? random.Between(1500, 2500) : random.Between(200, 900);
  switch (spec.codec) {
    // JPEG passes the recording's seed and the index and ignores the drawn size; the other codecs
    // take the size and the entry's own seed.
    case Codec::Jpeg: return EncodeJpegPicture(spec.width, spec.height, index, spec.seed, spec.jpeg_quality);
    case Codec::Mpeg4: return MakeMpeg4Vop(intra, bytes, entrySeed);
    case Codec::H264: return MakeH264AccessUnit(intra, bytes, entrySeed);
  }
  // Reached only for a codec value outside the three cases; the entry then has no data.
  return {};
}

std::vector<uint8_t> MakeAudioData(const RecordingSpec& spec, int index) {
  Random random(EntrySeed(spec.seed, index, 2));
  // A zero or negative audio_bytes still gives one byte.
  std::vector<uint8_t> data(static_cast<size_t>(std::max(spec.audio_bytes, 1)));
  // No 00 and no FF, so no video marker can be read inside audio data.
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random.Between(1, 254));
  return data;
}

}  // namespace

// Builds header and entries from the spec alone, so equal specs give equal recordings. The entry
// counts are left to SerializeRecording, which takes them from the vectors.
Recording MakeRecording(const RecordingSpec& spec) {
  Recording recording;
  _struct_file_header& header = recording.header;
  header.codec = static_cast<uint8_t>(spec.codec);
  header.data_offset = RequiredDataOffset(header.codec);
  if (spec.codec == Codec::Mpeg4) {
    // The copy takes its length from config, so config must fit into stream_info. JPEG recordings
    // leave stream_info untouched.
    const std::vector<uint8_t> config = MakeMpeg4Config(spec.width, spec.height);
    std::copy(config.begin(), config.end(), header.stream_info);
  } else if (spec.codec == Codec::H264) {
    SetStreamInfoSize(header, spec.width, spec.height);
  }
  for (int i = 0; i < spec.video_count; ++i) {
    VideoEntry entry;
    // The product is formed in 64 bits, so a long recording can't overflow int. With a 40 ms
    // interval, entry 3 lies 120 ms after the start.
    entry.time = AddMilliseconds(spec.start, int64_t{i} * spec.interval_ms);
    entry.extra_frames = spec.codec == Codec::Jpeg ? 0 : spec.extra_frames;
    entry.data = MakeVideoData(spec, i);
    recording.video.push_back(std::move(entry));
  }
  for (int j = 0; j < spec.audio_count; ++j) {
    AudioEntry entry;
    entry.time = AddMilliseconds(spec.start, int64_t{j} * spec.audio_interval_ms);
    entry.data = MakeAudioData(spec, j);
    recording.audio.push_back(std::move(entry));
  }
  TavFileTime first = spec.start;
  TavFileTime last = spec.start;
  // The end is the time of the latest entry, not the end of its duration: 25 pictures at 40 ms end
  // at start + 960 ms. A recording without entries starts and ends at spec.start.
  if (!recording.video.empty()) last = recording.video.back().time;
  if (!recording.audio.empty()) last = std::max(last, recording.audio.back().time);
  header.file_start = first;
  header.file_end = last;
  return recording;
}

// Lays out the header, video rows, audio rows, optional data sizes and a checksum within
// data_offset bytes, then the video block and the audio block. An empty result means that the
// tables don't fit.
std::vector<uint8_t> SerializeRecording(const Recording& recording) {
  const _struct_file_header& source = recording.header;
  const size_t videoCount = recording.video.size();
  const size_t audioCount = recording.audio.size();
  // Must come before any encoding, because the encoders below write through raw pointers into a
  // buffer of exactly data_offset bytes.
  if (source.data_offset <= 0 ||
      !TablesFitHeaderRegion(source.data_offset, static_cast<int64_t>(videoCount),
                             static_cast<int64_t>(audioCount), recording.with_data_sizes)) {
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(source.data_offset), 0);
  // Each block starts with this many zero bytes, which moves its first entry to that offset.
  std::vector<uint8_t> videoData(static_cast<size_t>(recording.first_video_offset), 0);
  std::vector<uint8_t> audioData(static_cast<size_t>(recording.first_audio_offset), 0);

  // Works on a copy, so the counts always match the vectors and the caller's recording stays as it
  // is.
  _struct_file_header header = source;
  header.video_count = static_cast<int32_t>(videoCount);
  header.audio_count = static_cast<int32_t>(audioCount);
  EncodeFileHeader(header, bytes.data());
  size_t at = kTavHeaderSize;
  for (const VideoEntry& entry : recording.video) {
    _struct_video_index index;
    // Offsets count from the start of the video block, not of the file, and must be read before
    // the data is appended. With no leading bytes, entries of 1500 and 300 bytes get offsets 0 and
    // 1500.
    index.offset = static_cast<int32_t>(videoData.size());
    index.size = static_cast<int32_t>(entry.data.size());
    index.time = entry.time;
    index.extra_frames = entry.extra_frames;
    EncodeVideoIndex(index, bytes.data() + at);
    at += kTavVideoIndexSize;
    videoData.insert(videoData.end(), entry.data.begin(), entry.data.end());
  }
  // The audio rows follow directly after the last video row, since `at` runs on.
  for (const AudioEntry& entry : recording.audio) {
    _struct_audio_index index;
    index.offset = static_cast<int32_t>(audioData.size());
    index.size = static_cast<int32_t>(entry.data.size());
    index.time = entry.time;
    EncodeAudioIndex(index, bytes.data() + at);
    at += kTavAudioIndexSize;
    audioData.insert(audioData.end(), entry.data.begin(), entry.data.end());
  }
  if (recording.with_data_sizes) {
    _struct_data_sizes sizes;
    // The size includes the leading zero bytes. Without entries it is 0, matching the block that
    // is left out below.
    sizes.video_size = videoCount ? static_cast<int32_t>(videoData.size()) : 0;
    sizes.audio_size = audioCount ? static_cast<int32_t>(audioData.size()) : 0;
    EncodeDataSizes(sizes, bytes.data() + at);
  }
  // Summed last, because it covers every table byte already written. The sum wraps at 32 bits and
  // goes into the final four bytes of the region, lowest byte first: 0x1234 becomes 34 12 00 00.
  uint32_t sum = 0;
  for (size_t i = 0; i + kTavHeaderSumSize < bytes.size(); ++i) sum += bytes[i];
  for (size_t i = 0; i < 4; ++i) {
    bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
  }
  if (videoCount) bytes.insert(bytes.end(), videoData.begin(), videoData.end());
  if (audioCount) bytes.insert(bytes.end(), audioData.begin(), audioData.end());
  return bytes;
}

// Replaces the whole file, creating its folders first. Returns 0, or -1 on failure.
int WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  const std::filesystem::path target = platform::Utf8Path(path);
  // The error code only keeps create_directories from throwing; a folder that is still missing
  // shows up as a failed open.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return -1;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : -1;
}

// A file that can't be opened and an empty file both give an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(platform::Utf8Path(path), std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int WriteRecording(const std::string& path, const Recording& recording) {
  const std::vector<uint8_t> bytes = SerializeRecording(recording);
  // Serialized bytes are never empty for a recording that fits, so empty means refused, and no
  // file is touched.
  if (bytes.empty()) return -1;
  return WriteBytes(path, bytes);
}

}  // namespace tavgen
