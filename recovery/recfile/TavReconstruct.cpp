// ReconstructTav: the in-place repair of one recording file.
#include <algorithm>
#include <limits>

#include "recovery/recfile/TavRepair.h"

namespace {

constexpr int64_t kLargestDataOffset = 65536;

bool IsYearPlausible(TavFileTime time) {
  const int64_t year = FileTimeToFields(time).year;
  return year >= 2001 && year <= 2999;
}

bool AreVideoEntriesPlausible(const std::vector<_struct_video_index>& table) {
  return std::all_of(table.begin(), table.end(), [](const _struct_video_index& e) {
    return e.offset >= 0 && e.size >= 1 && IsYearPlausible(e.time) && e.extra_frames >= 0 &&
           e.extra_frames <= 99;
  });
}

bool AreAudioEntriesPlausible(const std::vector<_struct_audio_index>& table) {
  return std::all_of(table.begin(), table.end(), [](const _struct_audio_index& e) {
    return e.offset >= 0 && e.size >= 1 && IsYearPlausible(e.time);
  });
}

int CheckFramesOfCodec(const CTavFile& file, _struct_file_header& header,
                       const std::vector<_struct_video_index>& table, int64_t length) {
  switch (header.codec) {
    case 0: return CheckJpegFrames(file, header, table, length);
    case 1: return CheckMpeg4Frames(file, header, table, length);
    case 2:
    case 3: return CheckH264Frames(file, header, table, length);
    default: return 0;  // no check for unknown codecs
  }
}

int RescanFramesOfCodec(CTavFile& file, _struct_file_header& header,
                        std::vector<_struct_video_index>& table) {
  switch (header.codec) {
    case 0: return RescanJpegFrames(file, header, table);
    case 1: return RescanMpeg4Frames(file, header, table);
    case 2:
    case 3: return RescanH264Frames(file, header, table);
    default: return 0;
  }
}

bool FitsInt32(int64_t value) { return value >= 0 && value <= std::numeric_limits<int32_t>::max(); }

// The header's range narrowed to the first and last entries of a table.
template <typename Entry>
void NarrowFileRange(_struct_file_header& header, const std::vector<Entry>& table) {
  header.file_start = std::max(header.file_start, table.front().time);
  header.file_end = std::min(header.file_end, table.back().time);
}

}  // namespace

int ReconstructTav(const std::string& path) {
  int64_t length = TavFileLength(path);
  CTavFile file;
  if (length < 0 || !file.Open(path, CTavFile::Mode::ReadWrite)) return -1;

  _struct_file_header header;
  if (!ReadFileHeader(file, header)) return -1;
  // A header region the tables cannot fit in, or one larger than any codec's,
  // is no header to repair from: refuse before anything is written.
  if (header.data_offset > kLargestDataOffset ||
      !TablesFitHeaderRegion(header.data_offset, header.video_count, header.audio_count, false)) {
    return -1;
  }
  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  if (!ReadVideoTable(file, header.video_count, video)) return -1;
  if (!ReadAudioTable(file, header.video_count, header.audio_count, audio)) return -1;

  if (!AreVideoEntriesPlausible(video)) return -1;
  bool headerChanged = false;
  bool audioLost = false;
  if (header.file_end == 0 && !video.empty()) {
    header.file_end = video.back().time;
    headerChanged = true;
  }

  int64_t videoSize = 0;
  if (!video.empty()) {
    const int check = CheckFramesOfCodec(file, header, video, length);
    video.resize(static_cast<size_t>(header.video_count));
    if (check == -1) return -1;
    if (check == -2) {
      headerChanged = true;
      audioLost = true;
    } else if (check == -3) {
      if (RescanFramesOfCodec(file, header, video) != 0) return -1;
      headerChanged = true;
      audioLost = true;
      length = file.Length();
      if (length < 0) return -1;
    }
    videoSize = VideoDataSize(video);
  }

  int64_t audioSize = 0;
  if (!audio.empty()) {
    if (!AreAudioEntriesPlausible(audio)) return -1;
    if (header.file_end == 0) {
      header.file_end = audio.back().time;
      // The filled-in file_end must reach the disk too.
      headerChanged = true;
    }
    const int64_t audioStart = header.data_offset + videoSize;
    audioSize = AudioDataSize(audio);
    if (!FitsInt32(videoSize) || !FitsInt32(audioSize)) return -1;
    const int64_t expected = audioStart + audioSize;
    if (audioLost) {
      // Zeros over the audio area. Bytes beyond the current end become zeros
      // when the file is extended below, so only existing bytes are written
      // here; a file longer than described is cut below.
      const int64_t overwrite = std::min(expected, std::max(length, audioStart)) - audioStart;
      if (!file.WriteZeros(audioStart, overwrite)) return -1;
    }
    if (length != expected && !file.Truncate(expected)) return -1;
  } else {
    const int64_t expected = header.data_offset + videoSize;
    if (length > expected && !file.Truncate(expected)) return -1;
  }

  if (headerChanged) {
    if (!video.empty()) {
      NarrowFileRange(header, video);
    } else if (!audio.empty()) {
      NarrowFileRange(header, audio);
    }
    _struct_data_sizes sizes{static_cast<int32_t>(videoSize), static_cast<int32_t>(audioSize)};
    // No reader needs the data sizes record: when the tables leave no room
    // for it, the header is written without it rather than not at all.
    const bool sizesFit = TablesFitHeaderRegion(header.data_offset, static_cast<int64_t>(video.size()),
                                                static_cast<int64_t>(audio.size()), true);
    const _struct_data_sizes* record = !audio.empty() && sizesFit ? &sizes : nullptr;
    if (WriteHeaderRegion(file, header, video, audio, record) != 0) return -1;
  }
  WriteHeaderSum(file);
  return 0;
}
