// ReconstructTav: the repair of one recording file, made on a hidden copy
// that replaces the file only when the whole repair succeeded.
#include "recovery/recfile/TavReconstruct.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFrameScan.h"
#include "recovery/recfile/TavTables.h"
#include "recovery/recfile/TavTime.h"

namespace {

constexpr size_t kCopyChunk = 65536;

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
  switch (VideoKindOfCodec(header.codec)) {
    case TavVideoKind::Jpeg: return CheckJpegFrames(file, header, table, length);
    case TavVideoKind::Mpeg4: return CheckMpeg4Frames(file, header, table, length);
    case TavVideoKind::H264: return CheckH264Frames(file, header, table, length);
    default: return kFramesSound;  // no check for unknown codecs
  }
}

int RescanFramesOfCodec(CTavFile& file, _struct_file_header& header,
                        std::vector<_struct_video_index>& table) {
  switch (VideoKindOfCodec(header.codec)) {
    case TavVideoKind::Jpeg: return RescanJpegFrames(file, header, table);
    case TavVideoKind::Mpeg4: return RescanMpeg4Frames(file, header, table);
    case TavVideoKind::H264: return RescanH264Frames(file, header, table);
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

// Readers need each audio entry to begin where the one before it ends. After
// a gap (or an overlap) the table no longer tells where the later entries'
// data lies, so the table ends before it: the entries up to the gap keep
// their data, and the video is kept instead of the whole file being
// rejected. True when entries were dropped.
bool CutAudioTableAtGap(std::vector<_struct_audio_index>& audio) {
  for (size_t i = 0; i + 1 < audio.size(); ++i) {
    if (int64_t{audio[i].offset} + audio[i].size != audio[i + 1].offset) {
      audio.resize(i + 1);
      return true;
    }
  }
  return false;
}

// A read that failed although the bytes it wanted lie inside the file is a
// failed operation; a read beyond the end means the file is too short.
int ReadFailure(int64_t wanted, int64_t length) { return wanted <= length ? kTavIoError : -1; }

// Copies the first `end` bytes of `from` into the empty file `to`. Holes and
// chunks of zeros are not written (holes not even read): the copy's length
// is set at the end, so they read as zeros all the same and a sparse file
// needs neither the time nor the space of its length. False when a read or
// write failed, or the file ended early (it changed meanwhile).
bool CopyFileStart(const CTavFile& from, CTavFile& to, int64_t end) {
  std::vector<uint8_t> chunk(kCopyChunk);
  for (int64_t offset = 0; (offset = from.SkipHole(offset)) < end;) {
    const auto wanted =
        static_cast<size_t>(std::min<int64_t>(end - offset, static_cast<int64_t>(kCopyChunk)));
    const int64_t got = from.ReadAt(offset, chunk.data(), wanted);
    if (got <= 0) return false;
    const auto bytes = static_cast<size_t>(got);
    const bool zeros = std::all_of(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(bytes),
                                   [](uint8_t byte) { return byte == 0; });
    if (!zeros && !to.WriteAt(offset, chunk.data(), bytes)) return false;
    offset += got;
  }
  return to.Truncate(end);
}

// The step-by-step repair of `original`, whose length is `length`, into the
// empty `file` beside it. The header, the tables and the frames are read from
// the original; only what the repaired file keeps is copied (everything where
// a rescan has to search the data). 0, -1 when the file cannot be repaired,
// kTavIoError when an operation failed.
int RepairOpenFile(const CTavFile& original, CTavFile& file, int64_t length) {
  _struct_file_header header;
  if (!ReadFileHeader(original, header)) return ReadFailure(static_cast<int64_t>(kTavHeaderSize), length);
  const int32_t videoCount = DescribedEntries(header.video_count);
  const int32_t audioCount = DescribedEntries(header.audio_count);
  // A header region the tables cannot fit in, or one larger than any codec's,
  // is no header to repair from: refuse before anything is written.
  if (header.data_offset > kTavLargestDataOffset ||
      !TablesFitHeaderRegion(header.data_offset, videoCount, audioCount, false)) {
    return -1;
  }
  const int64_t videoTableEnd =
      static_cast<int64_t>(kTavHeaderSize) + int64_t{videoCount} * static_cast<int64_t>(kTavVideoIndexSize);
  const int64_t audioTableEnd =
      videoTableEnd + int64_t{audioCount} * static_cast<int64_t>(kTavAudioIndexSize);
  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  if (!ReadVideoTable(original, videoCount, video)) return ReadFailure(videoTableEnd, length);
  if (!ReadAudioTable(original, videoCount, audioCount, audio)) return ReadFailure(audioTableEnd, length);
  bool copiedAll = false;
  // Copies what the repaired file keeps of the original, up to `keptEnd`;
  // from then on `length` is the copy's.
  const auto copyKept = [&](int64_t keptEnd) {
    if (copiedAll) return true;
    length = std::min(length, keptEnd);
    return CopyFileStart(original, file, length);
  };

  if (!AreVideoEntriesPlausible(video)) return -1;
  bool headerChanged = false;
  bool audioLost = false;
  if (header.file_end == 0 && !video.empty()) {
    header.file_end = video.back().time;
    headerChanged = true;
  }

  int64_t videoSize = 0;
  if (!video.empty()) {
    int check = CheckFramesOfCodec(original, header, video, length);
    video.resize(static_cast<size_t>(header.video_count));
    if (check == kFramesFirstBeyondFile) return -1;
    if (check == kTavIoError) return kTavIoError;
    // Frames that carry their markers but do not lie back to back leave a
    // table no reader accepts: the rescan moves every entry whose data still
    // matches into place, as for a missing marker.
    if ((check == kFramesSound || check == kFramesCutShort) && RequiredDataOffset(header.codec) >= 0 &&
        !IsVideoChainSound(video)) {
      check = kFramesMarkerMissing;
    }
    if (check == kFramesCutShort) {
      headerChanged = true;
      audioLost = true;
    } else if (check == kFramesMarkerMissing) {
      if (!CopyFileStart(original, file, length)) return kTavIoError;
      copiedAll = true;
      const int rescan = RescanFramesOfCodec(file, header, video);
      if (rescan != 0) return rescan;
      headerChanged = true;
      audioLost = true;
      length = file.Length();
      if (length < 0) return kTavIoError;
    }
    videoSize = VideoDataSize(video);
  }

  int64_t audioSize = 0;
  if (CutAudioTableAtGap(audio)) headerChanged = true;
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
    // Lost audio is not copied: the file is extended with zeros below.
    if (!copyKept(audioLost ? audioStart : expected)) return kTavIoError;
    if (audioLost) {
      // Zeros over the audio area. Bytes beyond the current end become zeros
      // when the file is extended below, so only existing bytes are written
      // here; a file longer than described is cut below.
      const int64_t overwrite = std::min(expected, std::max(length, audioStart)) - audioStart;
      if (!file.WriteZeros(audioStart, overwrite)) return kTavIoError;
    }
    if (length != expected && !file.Truncate(expected)) return kTavIoError;
  } else {
    const int64_t expected = header.data_offset + videoSize;
    if (!copyKept(expected)) return kTavIoError;
    if (length > expected && !file.Truncate(expected)) return kTavIoError;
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
    // The tables were checked to fit, so only the write itself can fail.
    if (WriteHeaderRegion(file, header, video, audio, record) != 0) return kTavIoError;
  }
  // The sum cannot be computed for a file shorter than its header region
  // (that failure is left alone); in a longer file a failure means a failed
  // read or write, and a stale sum is no finished repair.
  if (WriteHeaderSum(file) != 0) {
    const int64_t now = file.Length();
    if (now < 0 || now >= int64_t{header.data_offset} - static_cast<int64_t>(kTavHeaderSumSize)) {
      return kTavIoError;
    }
  }
  return 0;
}

// The hidden working copy beside the file. It is removed on every path
// unless it has replaced the file.
class RepairCopy {
 public:
  RepairCopy() = default;
  RepairCopy(const RepairCopy&) = delete;
  RepairCopy& operator=(const RepairCopy&) = delete;
  ~RepairCopy() {
    const std::string path = m_file.Path();
    m_file.Close();
    if (!path.empty()) TavDeleteFile(path);
  }

  // Creates the empty copy beside `path` with its permission bits.
  bool Create(const std::string& path) {
    return m_file.CreateUniqueBeside(path) && m_file.CopyPermissionsFrom(path);
  }
  CTavFile& File() { return m_file; }

  // Flushes the copy and renames it over `path`.
  bool Replace(const std::string& path) {
    if (!m_file.Flush()) return false;
    const std::string copyPath = m_file.Path();
    m_file.Close();
    if (!TavReplaceFile(copyPath, path)) {
      TavDeleteFile(copyPath);
      return false;
    }
    return true;
  }

 private:
  CTavFile m_file;
};

}  // namespace

int HasBrokenChainOnly(const std::string& path) {
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly)) return TavPathExists(path) ? kTavIoError : 0;
  const int64_t length = file.Length();
  if (length < 0) return kTavIoError;
  _struct_file_header header;
  if (!ReadFileHeader(file, header)) {
    return ReadFailure(static_cast<int64_t>(kTavHeaderSize), length) == kTavIoError ? kTavIoError : 0;
  }
  const int32_t videoCount = DescribedEntries(header.video_count);
  const int32_t audioCount = DescribedEntries(header.audio_count);
  if (RequiredDataOffset(header.codec) != header.data_offset || length <= header.data_offset ||
      !TablesFitHeaderRegion(header.data_offset, videoCount, audioCount, false)) {
    return 0;
  }
  // The tables lie inside the header region, which lies inside the file.
  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  if (!ReadVideoTable(file, videoCount, video) || !ReadAudioTable(file, videoCount, audioCount, audio)) {
    return kTavIoError;
  }
  const bool videoFieldsSound = std::all_of(
      video.begin(), video.end(), [](const _struct_video_index& e) { return e.offset >= 0 && e.size >= 0; });
  return videoFieldsSound && !(IsVideoChainSound(video) && IsAudioChainSound(audio)) ? 1 : 0;
}

int ReconstructTav(const std::string& path) {
  // Opened for writing although only the copy is written: a file the tool
  // may not change is not replaced either.
  CTavFile original;
  int64_t length = -1;
  // A file that is gone leaves nothing to keep; one that is there but
  // cannot be opened is kept.
  if (!original.Open(path, CTavFile::Mode::ReadWrite, length)) return TavPathExists(path) ? kTavIoError : -1;
  RepairCopy copy;
  if (!copy.Create(path)) return kTavIoError;
  const int result = RepairOpenFile(original, copy.File(), length);
  if (result != 0) return result;
  original.Close();
  return copy.Replace(path) ? 0 : kTavIoError;
}
