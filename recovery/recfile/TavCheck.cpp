// CheckTavFile: the consistency check of a recording file, on the disk or on
// its header region in memory.
#include "recovery/recfile/TavCheck.h"

#include <vector>

#include "recovery/recfile/TavTables.h"

namespace {

// The consistency check on an open file or a region read from it. Negative
// offsets and sizes in a table are no reason to reject the file: only a
// broken chain or the length tells, and the readers guard against the rest.
template <typename Source>
int CheckTav(const Source& file) {
  _struct_file_header header;
  if (!ReadFileHeader(file, header)) return -1;
  const int32_t required = RequiredDataOffset(header.codec);
  if (required < 0 || header.data_offset != required) return -2;
  const int32_t videoCount = DescribedEntries(header.video_count);
  const int32_t audioCount = DescribedEntries(header.audio_count);
  // Counts whose tables would run into the data area are damage, not a
  // request to read megabytes of "table".
  if (!TablesFitHeaderRegion(header.data_offset, videoCount, audioCount, false)) return -2;
  std::vector<_struct_video_index> video;
  if (!ReadVideoTable(file, videoCount, video)) return -1;
  if (!IsVideoChainSound(video)) return -2;
  std::vector<_struct_audio_index> audio;
  if (!ReadAudioTable(file, videoCount, audioCount, audio)) return -1;
  if (!IsAudioChainSound(audio)) return -2;
  const int64_t length = file.Length();
  if (length < 0) return -1;
  if (length <= header.data_offset) return -2;
  if (length != header.data_offset + VideoDataSize(video) + AudioDataSize(audio)) return -3;
  if (header.file_end == 0) return -3;
  return 0;
}

}  // namespace

int CheckTavFile(const std::string& path) {
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly)) return -1;
  return CheckTav(file);
}

int CheckTavRegion(const CTavHeaderRegion& region) {
  switch (region.GetState()) {
    case CTavHeaderRegion::State::Read: return CheckTav(region);
    case CTavHeaderRegion::State::Failed: return CheckTavFile(region.Path());
    default: return -1;
  }
}
