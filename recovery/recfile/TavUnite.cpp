// UniteTavData: interleave the entries of a main file and its extended file.
#include "recovery/recfile/TavUnite.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "recovery/recfile/TavFormat.h"

namespace {

constexpr int64_t kLargestDataOffset = 65536;

// One input file of the merge with its header and tables.
struct UniteSource {
  CTavFile file;
  _struct_file_header header;
  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
};

// Entries a file holds, for deciding which file survives a failed merge.
// Counts that cannot be real count as none.
int64_t EntryTotal(const _struct_file_header& header) {
  if (!TablesFitHeaderRegion(kLargestDataOffset, header.video_count, header.audio_count, false)) return 0;
  return int64_t{header.video_count} + header.audio_count;
}

// `known` tells that the header was read, so that `total` means something.
bool OpenSource(const std::string& path, UniteSource& source, int64_t& total, bool& known) {
  if (!source.file.Open(path, CTavFile::Mode::ReadOnly)) return false;
  if (!ReadFileHeader(source.file, source.header)) return false;
  total = EntryTotal(source.header);
  known = true;
  return true;
}

bool ReadTables(UniteSource& source) {
  return ReadVideoTable(source.file, source.header.video_count, source.video) &&
         ReadAudioTable(source.file, source.header.video_count, source.header.audio_count, source.audio);
}

// Copies one entry's data into the result and appends its row with the new
// offset. False when the data cannot be copied or the area outgrows int32.
template <typename Entry>
bool TakeEntry(const Entry& entry, const CTavFile& from, int64_t fromArea, CTavFile& result,
               int64_t resultArea, int64_t& running, std::vector<Entry>& rows) {
  if (running + entry.size > std::numeric_limits<int32_t>::max() || entry.offset < 0 || entry.size < 0) {
    return false;
  }
  if (CopyFileBlock(entry.size, result, resultArea + running, from, fromArea + entry.offset) != 0) {
    return false;
  }
  Entry row = entry;
  row.offset = static_cast<int32_t>(running);
  rows.push_back(row);
  running += entry.size;
  return true;
}

// Interleaves two tables by time (A's entry wins a tie, B's is dropped).
template <typename Entry>
bool MergeTables(const std::vector<Entry>& a, const CTavFile& fileA, int64_t areaA,
                 const std::vector<Entry>& b, const CTavFile& fileB, int64_t areaB, CTavFile& result,
                 int64_t resultArea, std::vector<Entry>& rows) {
  int64_t running = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    const bool takeA = j == b.size() || (i < a.size() && a[i].time <= b[j].time);
    if (takeA) {
      if (j < b.size() && i < a.size() && a[i].time == b[j].time) ++j;
      if (!TakeEntry(a[i++], fileA, areaA, result, resultArea, running, rows)) return false;
    } else {
      if (!TakeEntry(b[j++], fileB, areaB, result, resultArea, running, rows)) return false;
    }
  }
  return true;
}

// True when every entry lies inside its file where the merge reads it.
template <typename Entry>
bool EntriesInside(const std::vector<Entry>& table, int64_t area, int64_t length, int64_t& dataBytes) {
  for (const Entry& entry : table) {
    if (entry.offset < 0 || entry.size < 0 || area + entry.offset + entry.size > length) return false;
    dataBytes += entry.size;
  }
  return true;
}

// True when nothing but the result file can make the merge fail: every entry
// of both inputs can be read and the merged tables and data fit their file.
// A failure then says nothing about the inputs (a full disk, say).
bool InputsCanBeMerged(const UniteSource& a, const UniteSource& b, int64_t dataOffset) {
  const int64_t lengthA = a.file.Length();
  const int64_t lengthB = b.file.Length();
  int64_t videoBytes = 0;
  int64_t audioBytes = 0;
  return lengthA >= 0 && lengthB >= 0 && EntriesInside(a.video, dataOffset, lengthA, videoBytes) &&
         EntriesInside(b.video, dataOffset, lengthB, videoBytes) &&
         EntriesInside(a.audio, dataOffset + VideoDataSize(a.video), lengthA, audioBytes) &&
         EntriesInside(b.audio, dataOffset + VideoDataSize(b.video), lengthB, audioBytes) &&
         videoBytes <= std::numeric_limits<int32_t>::max() &&
         audioBytes <= std::numeric_limits<int32_t>::max() &&
         TablesFitHeaderRegion(dataOffset, static_cast<int64_t>(a.video.size() + b.video.size()),
                               static_cast<int64_t>(a.audio.size() + b.audio.size()), true);
}

// Steps up to the finished temporary file; false sends the caller to the
// failure path with the entry totals known so far. `inputsSound` tells that
// only the result file can have failed; `totalsKnown` that both headers were
// read, so the totals can decide which file survives.
bool MergeIntoTemporary(const std::string& mainPath, const std::string& extendedPath, CTavFile& result,
                        int64_t& totalA, int64_t& totalB, bool& inputsSound, bool& totalsKnown) {
  UniteSource a;
  UniteSource b;
  bool knownA = false;
  bool knownB = false;
  const bool opened = OpenSource(mainPath, a, totalA, knownA) && OpenSource(extendedPath, b, totalB, knownB);
  totalsKnown = knownA && knownB;
  if (!opened) return false;
  if (!ReadTables(a) || !ReadTables(b)) return false;
  const int64_t dataOffset = a.header.data_offset;
  if (dataOffset <= 0 || dataOffset > kLargestDataOffset) return false;
  inputsSound = InputsCanBeMerged(a, b, dataOffset);
  if (!result.CreateUniqueBeside(mainPath)) return false;
  result.CopyPermissionsFrom(mainPath);

  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  video.reserve(a.video.size() + b.video.size());
  audio.reserve(a.audio.size() + b.audio.size());
  if (!MergeTables(a.video, a.file, dataOffset, b.video, b.file, dataOffset, result, dataOffset, video)) {
    return false;
  }
  const int64_t videoSize = VideoDataSize(video);
  if (!MergeTables(a.audio, a.file, dataOffset + VideoDataSize(a.video), b.audio, b.file,
                   dataOffset + VideoDataSize(b.video), result, dataOffset + videoSize, audio)) {
    return false;
  }
  _struct_file_header header = a.header;
  header.file_start = std::min(a.header.file_start, b.header.file_start);
  header.file_end = std::max(a.header.file_end, b.header.file_end);
  const _struct_data_sizes sizes{static_cast<int32_t>(videoSize), static_cast<int32_t>(AudioDataSize(audio))};
  if (WriteHeaderRegion(result, header, video, audio, &sizes) != 0) return false;
  WriteHeaderSum(result);
  return result.Flush();
}

}  // namespace

int CopyFileBlock(int64_t length, CTavFile& target, int64_t targetOffset, const CTavFile& source,
                  int64_t sourceOffset) {
  if (length < 0) return -1;
  if (length == 0) return 0;
  // A range beyond the source's end can only be read short: fail before
  // sizing a buffer by a length taken from a damaged table.
  const int64_t sourceLength = source.Length();
  if (sourceOffset < 0 || sourceLength < 0 || length > sourceLength - sourceOffset) return -1;
  TavBuffer buffer;
  if (ReserveBuffer(static_cast<size_t>(length), buffer) != 0) return -1;
  if (!source.ReadExactly(sourceOffset, buffer.get(), static_cast<size_t>(length))) return -1;
  return target.WriteAt(targetOffset, buffer.get(), static_cast<size_t>(length)) ? 0 : -1;
}

int UniteTavData(const std::string& mainPath, const std::string& extendedPath) {
  CTavFile result;
  int64_t totalA = 0;
  int64_t totalB = 0;
  bool inputsSound = false;
  bool totalsKnown = false;
  const bool merged =
      MergeIntoTemporary(mainPath, extendedPath, result, totalA, totalB, inputsSound, totalsKnown);
  const std::string resultPath = result.Path();
  result.Close();
  if (merged && TavReplaceFile(resultPath, mainPath)) {
    TavDeleteFile(extendedPath);
    return 0;
  }
  if (!resultPath.empty()) TavDeleteFile(resultPath);
  // Only writing the result failed (no space left, say), or a header could
  // not be read at all so the totals cannot tell the larger recording: both
  // files stay as they are. The scan then lists a remaining extended file as
  // a recording of its own, so nothing readable is lost.
  if (inputsSound || !totalsKnown) return -1;
  if (totalB > totalA) {
    // The extended file takes the main name in one rename, so it is never
    // lost; if the rename fails it stays where it is.
    TavReplaceFile(extendedPath, mainPath);
  } else {
    TavDeleteFile(extendedPath);
  }
  return -1;
}
