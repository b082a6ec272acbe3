// CTavHeaderRegion: the start of a recording file read into memory with one
// open and mostly one read.
#include "recovery/recfile/TavHeaderRegion.h"

#include <algorithm>
#include <cstring>

#include "recovery/recfile/TavFile.h"

namespace {

constexpr int64_t kReadStep = 4096;

// The bytes of the header region its readers use: the header and both tables
// (with the data sizes record), inside the region the codec byte calls for.
// The zero bytes after them are never read. A file too short for a header, or
// of an unknown codec, needs only its header.
int64_t UsedRegionOf(const std::vector<uint8_t>& firstBytes) {
  if (firstBytes.size() < kTavHeaderSize) return static_cast<int64_t>(kTavHeaderSize);
  _struct_file_header header;
  DecodeFileHeader(firstBytes.data(), header);
  const int32_t region = RequiredDataOffset(header.codec);
  if (region < 0) return static_cast<int64_t>(kTavHeaderSize);
  const int64_t tables = static_cast<int64_t>(kTavHeaderSize) +
                         std::max<int64_t>(header.video_count, 0) * static_cast<int64_t>(kTavVideoIndexSize) +
                         std::max<int64_t>(header.audio_count, 0) * static_cast<int64_t>(kTavAudioIndexSize) +
                         static_cast<int64_t>(kTavDataSizesSize);
  return std::min<int64_t>(tables, region);
}

int64_t RoundUpToReadStep(int64_t bytes) { return (bytes + kReadStep - 1) / kReadStep * kReadStep; }

}  // namespace

bool CTavHeaderRegion::ReadRegion(const CTavFile& file, int64_t expectedBytes) {
  const int64_t length = m_stamp.length;
  const int64_t first = std::clamp(RoundUpToReadStep(expectedBytes), kReadStep, kTavLargestDataOffset);
  m_bytes.resize(static_cast<size_t>(std::min(length, first)));
  const int64_t got = file.ReadAt(0, m_bytes.data(), m_bytes.size());
  if (got != static_cast<int64_t>(m_bytes.size())) return false;
  m_used = UsedRegionOf(m_bytes);
  const int64_t wanted = std::min(length, RoundUpToReadStep(m_used));
  if (wanted > got) {
    m_bytes.resize(static_cast<size_t>(wanted));
    const size_t rest = static_cast<size_t>(wanted - got);
    if (file.ReadAt(got, m_bytes.data() + got, rest) != static_cast<int64_t>(rest)) return false;
  }
  return true;
}

// The first picture lies at data_offset plus the first video entry's offset;
// only a JPEG file's is read (for its size), and only an entry inside the
// file is worth a hint.
void CTavHeaderRegion::WarmFirstPicture(const CTavFile& file) const {
  if (m_bytes.size() < kTavHeaderSize + kTavVideoIndexSize) return;
  _struct_file_header header;
  DecodeFileHeader(m_bytes.data(), header);
  if (header.video_count < 1 || ProbedVideoKindOfCodec(header.codec) != TavVideoKind::Jpeg) return;
  _struct_video_index entry;
  DecodeVideoIndex(m_bytes.data() + kTavHeaderSize, entry);
  const int64_t position = int64_t{header.data_offset} + entry.offset;
  if (entry.offset < 0 || entry.size <= 0 || position + entry.size > m_stamp.length) return;
  file.AdviseWillRead(position, entry.size);
}

CTavHeaderRegion::State CTavHeaderRegion::Read(const std::string& path, int64_t expectedBytes,
                                               bool warmFirstPicture) {
  m_path = path;
  m_bytes.clear();
  m_stamp = TavFileStamp();
  m_used = static_cast<int64_t>(kTavHeaderSize);
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly, m_stamp)) return m_state = State::Missing;
  // A length that changes under the read, or a failed read, leaves the
  // answer to the disk.
  if (m_stamp.length < 0 || !ReadRegion(file, expectedBytes)) {
    m_bytes.clear();
    return m_state = State::Failed;
  }
  if (warmFirstPicture) WarmFirstPicture(file);
  return m_state = State::Read;
}

bool CTavHeaderRegion::ReadExactly(int64_t offset, void* buffer, size_t size) const {
  if (offset < 0 || m_state != State::Read) return false;
  const auto end = static_cast<uint64_t>(offset) + size;
  if (end <= m_bytes.size()) {
    if (size > 0) std::memcpy(buffer, m_bytes.data() + offset, size);
    return true;
  }
  // The whole file is in memory: the read passes its end. Otherwise the
  // bytes lie beyond what was read (a picture, or a table entry past a
  // damaged count): the file has them.
  if (static_cast<int64_t>(m_bytes.size()) >= m_stamp.length) return false;
  CTavFile file;
  return file.Open(m_path, CTavFile::Mode::ReadOnly) && file.ReadExactly(offset, buffer, size);
}
