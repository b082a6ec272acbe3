// UniteTavData: interleave the entries of a main file and its extended file.
#include "recovery/recfile/TavUnite.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "recovery/recfile/TavBuffer.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavTables.h"

namespace {

// How a step of the merge ended. Only `Unusable`, a decision on the files'
// content, may give up one of the inputs; a failed file operation says
// nothing about them, so both are kept.
enum class Step { Done, Unusable, OperationFailed };

// One input file of the merge with its header and tables.
struct UniteSource {
  CTavFile file;
  _struct_file_header header;
  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
};

// Entries a file holds, for deciding which file survives a merge that its
// content makes impossible. Counts that cannot be real count as none.
int64_t EntryTotal(const _struct_file_header& header) {
  const int32_t videoCount = DescribedEntries(header.video_count);
  const int32_t audioCount = DescribedEntries(header.audio_count);
  if (!TablesFitHeaderRegion(kTavLargestDataOffset, videoCount, audioCount, false)) return 0;
  return int64_t{videoCount} + audioCount;
}

// A header that cannot be read leaves the totals unknown, so nothing could
// decide which file to give up: both are kept.
bool OpenSource(const std::string& path, UniteSource& source) {
  return source.file.Open(path, CTavFile::Mode::ReadOnly) && ReadFileHeader(source.file, source.header);
}

// Tables that would run beyond any header region are the file's content;
// any other failed read is a failed operation (the tables lie inside the
// header region the check has seen, or the file changed since). A negative
// count describes an empty table, as for the check.
Step ReadTables(UniteSource& source) {
  const int32_t videoCount = DescribedEntries(source.header.video_count);
  const int32_t audioCount = DescribedEntries(source.header.audio_count);
  if (ReadVideoTable(source.file, videoCount, source.video) &&
      ReadAudioTable(source.file, videoCount, audioCount, source.audio)) {
    return Step::Done;
  }
  const int64_t tablesEnd = static_cast<int64_t>(kTavHeaderSize) +
                            int64_t{videoCount} * static_cast<int64_t>(kTavVideoIndexSize) +
                            int64_t{audioCount} * static_cast<int64_t>(kTavAudioIndexSize);
  return tablesEnd > kTavLargestDataOffset ? Step::Unusable : Step::OperationFailed;
}

// Copies one entry's data into the result and appends its row with the new
// offset. An entry whose fields cannot be real, or data outgrowing int32,
// is the content's fault; a failed or short copy of bytes the table places
// inside the file is a failed operation.
template <typename Entry>
Step TakeEntry(const Entry& entry, const CTavFile& from, int64_t fromArea, CTavFile& result,
               int64_t resultArea, int64_t& running, std::vector<Entry>& rows) {
  if (running + entry.size > std::numeric_limits<int32_t>::max() || entry.offset < 0 || entry.size < 0) {
    return Step::Unusable;
  }
  if (CopyFileBlock(entry.size, result, resultArea + running, from, fromArea + entry.offset) != 0) {
    return Step::OperationFailed;
  }
  Entry row = entry;
  row.offset = static_cast<int32_t>(running);
  rows.push_back(row);
  running += entry.size;
  return Step::Done;
}

// Interleaves two tables by time (A's entry wins a tie, B's is dropped).
template <typename Entry>
Step MergeTables(const std::vector<Entry>& a, const CTavFile& fileA, int64_t areaA,
                 const std::vector<Entry>& b, const CTavFile& fileB, int64_t areaB, CTavFile& result,
                 int64_t resultArea, std::vector<Entry>& rows) {
  int64_t running = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    const bool takeA = j == b.size() || (i < a.size() && a[i].time <= b[j].time);
    Step step = Step::Done;
    if (takeA) {
      if (j < b.size() && i < a.size() && a[i].time == b[j].time) ++j;
      step = TakeEntry(a[i++], fileA, areaA, result, resultArea, running, rows);
    } else {
      step = TakeEntry(b[j++], fileB, areaB, result, resultArea, running, rows);
    }
    if (step != Step::Done) return step;
  }
  return Step::Done;
}

// Writes the result's header region and its header sum. Tables too large
// for the region are the content's fault; every other failure is a failed
// write or read of the result, which must not replace the main file with a
// stale sum.
Step WriteResultHeader(CTavFile& result, const _struct_file_header& header,
                       const std::vector<_struct_video_index>& video,
                       const std::vector<_struct_audio_index>& audio, const _struct_data_sizes& sizes) {
  if (!TablesFitHeaderRegion(header.data_offset, static_cast<int64_t>(video.size()),
                             static_cast<int64_t>(audio.size()), true)) {
    return Step::Unusable;
  }
  if (WriteHeaderRegion(result, header, video, audio, &sizes) != 0) return Step::OperationFailed;
  if (WriteHeaderSum(result) != 0) return Step::OperationFailed;
  return result.Flush() ? Step::Done : Step::OperationFailed;
}

// Steps up to the finished temporary file. `totalA` and `totalB` are set
// once both headers were read; they only matter for `Step::Unusable`.
Step MergeIntoTemporary(const std::string& mainPath, const std::string& extendedPath, CTavFile& result,
                        int64_t& totalA, int64_t& totalB) {
  UniteSource a;
  UniteSource b;
  if (!OpenSource(mainPath, a) || !OpenSource(extendedPath, b)) return Step::OperationFailed;
  totalA = EntryTotal(a.header);
  totalB = EntryTotal(b.header);
  for (UniteSource* source : {&a, &b}) {
    const Step read = ReadTables(*source);
    if (read != Step::Done) return read;
  }
  const int64_t dataOffset = a.header.data_offset;
  if (dataOffset <= 0 || dataOffset > kTavLargestDataOffset) return Step::Unusable;
  if (!result.CreateUniqueBeside(mainPath)) return Step::OperationFailed;
  result.CopyPermissionsFrom(mainPath);

  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  video.reserve(a.video.size() + b.video.size());
  audio.reserve(a.audio.size() + b.audio.size());
  Step step =
      MergeTables(a.video, a.file, dataOffset, b.video, b.file, dataOffset, result, dataOffset, video);
  if (step != Step::Done) return step;
  const int64_t videoSize = VideoDataSize(video);
  step = MergeTables(a.audio, a.file, dataOffset + VideoDataSize(a.video), b.audio, b.file,
                     dataOffset + VideoDataSize(b.video), result, dataOffset + videoSize, audio);
  if (step != Step::Done) return step;
  _struct_file_header header = a.header;
  header.file_start = std::min(a.header.file_start, b.header.file_start);
  header.file_end = std::max(a.header.file_end, b.header.file_end);
  const _struct_data_sizes sizes{static_cast<int32_t>(videoSize), static_cast<int32_t>(AudioDataSize(audio))};
  return WriteResultHeader(result, header, video, audio, sizes);
}

// The failure path for inputs whose content cannot be united: the file with
// more entries stays under the main name, the other goes. When the rename or
// deletion fails, both files are still as they were.
int GiveUpSmallerFile(const std::string& mainPath, const std::string& extendedPath, int64_t totalA,
                      int64_t totalB, const TavGiveUp& giveUp) {
  if (!giveUp) {
    // The extended file takes the main name in one rename, so it is never lost.
    const bool done = totalB > totalA ? TavReplaceFile(extendedPath, mainPath) : TavDeleteFile(extendedPath);
    return done ? -1 : kTavIoError;
  }
  if (totalB <= totalA) return giveUp(extendedPath) ? -1 : kTavIoError;
  if (!giveUp(mainPath)) return kTavIoError;
  return TavReplaceFile(extendedPath, mainPath) ? -1 : kTavIoError;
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
  return UniteTavData(mainPath, extendedPath, TavGiveUp());
}

int UniteTavData(const std::string& mainPath, const std::string& extendedPath, const TavGiveUp& giveUp) {
  CTavFile result;
  int64_t totalA = 0;
  int64_t totalB = 0;
  const Step merged = MergeIntoTemporary(mainPath, extendedPath, result, totalA, totalB);
  const std::string resultPath = result.Path();
  result.Close();
  if (merged == Step::Done && TavReplaceFile(resultPath, mainPath)) {
    // Should this fail, the extended file stays whole beside the united
    // file; uniting the two again gives the same file (ties keep the main
    // file's entry).
    TavDeleteFile(extendedPath);
    return 0;
  }
  if (!resultPath.empty()) TavDeleteFile(resultPath);
  if (merged == Step::Unusable) return GiveUpSmallerFile(mainPath, extendedPath, totalA, totalB, giveUp);
  return kTavIoError;
}
