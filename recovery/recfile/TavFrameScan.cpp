// Frame checks and rescans of the video data area, one procedure per kind of
// marker.
#include "recovery/recfile/TavFrameScan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "recovery/recfile/TavBuffer.h"

namespace {

constexpr size_t kScanChunk = 65536;

struct FrameMarkers {
  uint8_t start[5];
  size_t startLength;  // bytes of the start marker
  size_t checkLength;  // bytes an entry must begin with
  bool jpeg;           // entries end with FF D9
};

constexpr FrameMarkers kJpegMarkers{{0xFF, 0xD8}, 2, 2, true};
constexpr FrameMarkers kMpeg4Markers{{0x00, 0x00, 0x01, 0xB6}, 4, 4, false};
// The scan only splits at a delimiter followed by 0x10; the check accepts any delimiter.
constexpr FrameMarkers kH264Markers{{0x00, 0x00, 0x01, 0x09, 0x10}, 5, 4, false};

const uint8_t kJpegEnd[2] = {0xFF, 0xD9};

int CheckFrames(const CTavFile& file, _struct_file_header& header,
                const std::vector<_struct_video_index>& table, int64_t fileLength,
                const FrameMarkers& markers) {
  const int64_t count = std::min<int64_t>(header.video_count, static_cast<int64_t>(table.size()));
  for (int64_t i = 0; i < count; ++i) {
    const _struct_video_index& entry = table[static_cast<size_t>(i)];
    const int64_t begin = int64_t{header.data_offset} + entry.offset;
    if (begin + entry.size > fileLength) {
      if (i == 0) return kFramesFirstBeyondFile;
      header.video_count = static_cast<int32_t>(i);
      return kFramesCutShort;
    }
    // An entry too short to hold its own markers cannot be sound.
    const size_t needed = markers.checkLength + (markers.jpeg ? 2 : 0);
    if (entry.size < 0 || static_cast<size_t>(entry.size) < needed) return kFramesMarkerMissing;
    // The entry lies inside the file, so a read that fails is a failed
    // operation, not a missing marker: it must not send the repair to the
    // rescan, which would throw sound data away.
    uint8_t head[5];
    if (!file.ReadExactly(begin, head, markers.checkLength)) return kTavIoError;
    if (std::memcmp(head, markers.start, markers.checkLength) != 0) return kFramesMarkerMissing;
    if (markers.jpeg) {
      uint8_t tail[2];
      if (!file.ReadExactly(begin + entry.size - 2, tail, 2)) return kTavIoError;
      if (std::memcmp(tail, kJpegEnd, 2) != 0) return kFramesMarkerMissing;
    }
  }
  return kFramesSound;
}

// The state of one rescan: which table rows are kept and where their data
// now lies.
class FrameRescan {
 public:
  FrameRescan(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table)
      : m_file(file), m_header(header), m_table(table), m_dataStart(header.data_offset) {}

  int Run(const FrameMarkers& markers);

 private:
  // 1 when the candidate matched a row and was kept, 0 when it matched none,
  // -1 when the kept data outgrows the table, kTavIoError when moving
  // its bytes failed.
  int TryKeep(int64_t begin, int64_t length);
  // Makes the chunk cover `width` bytes at `position`; false at the end.
  bool Window(int64_t position, size_t width, const uint8_t*& bytes);

  CTavFile& m_file;
  _struct_file_header& m_header;
  std::vector<_struct_video_index>& m_table;
  const int64_t m_dataStart;
  size_t m_kept = 0;
  int64_t m_written = 0;
  size_t m_firstCandidateRow = 0;
  std::vector<uint8_t> m_chunk = std::vector<uint8_t>(kScanChunk);
  int64_t m_chunkStart = 0;
  int64_t m_chunkLength = 0;
  bool m_readFailed = false;
};

bool FrameRescan::Window(int64_t position, size_t width, const uint8_t*& bytes) {
  if (position + static_cast<int64_t>(width) > m_chunkStart + m_chunkLength || position < m_chunkStart) {
    // The next chunk starts at the first position not yet examined, so the
    // chunks overlap by less than one marker and every marker is seen once.
    m_chunkStart = position;
    m_chunkLength = m_file.ReadAt(position, m_chunk.data(), m_chunk.size());
    if (m_chunkLength < 0) {
      m_readFailed = true;
      m_chunkLength = 0;
    }
    if (m_chunkLength < static_cast<int64_t>(width)) return false;
  }
  bytes = m_chunk.data() + (position - m_chunkStart);
  return true;
}

int FrameRescan::TryKeep(int64_t begin, int64_t length) {
  size_t row = m_firstCandidateRow;
  while (row < m_table.size() && m_table[row].size != length) ++row;
  if (row == m_table.size()) return 0;
  const int64_t target = m_dataStart + m_written;
  if (m_written + length > std::numeric_limits<int32_t>::max()) return -1;
  if (begin != target) {
    // An entry too large to hold in memory cannot be moved: that is the
    // file's content, not a failed operation.
    if (static_cast<uint64_t>(length) > kTavMaxBufferSize) return -1;
    if (MoveFileBlock(m_file, target, begin, length) != 0) return kTavIoError;
  }
  if (row != m_kept) m_table[m_kept] = m_table[row];
  m_table[m_kept].offset = static_cast<int32_t>(m_written);
  m_written += length;
  ++m_kept;
  m_firstCandidateRow = row + 1;
  return 1;
}

int FrameRescan::Run(const FrameMarkers& markers) {
  const int64_t fileLength = m_file.Length();
  if (fileLength < 0) return kTavIoError;
  if (m_dataStart <= 0) return -1;
  const size_t width = markers.startLength;
  int64_t pending = -1;
  int64_t position = m_dataStart;
  const uint8_t* bytes = nullptr;
  while (position + static_cast<int64_t>(width) <= fileLength && Window(position, width, bytes)) {
    int64_t next = position + 1;
    if (markers.jpeg) {
      if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
        pending = position;
      } else if (bytes[0] == 0xFF && bytes[1] == 0xD9 && pending >= 0) {
        const int64_t begin = pending;
        pending = -1;
        const int kept = TryKeep(begin, position + 2 - begin);
        if (kept < 0) return kept;
        if (kept > 0) next = std::max(position + 2, m_dataStart + m_written);
      }
    } else if (std::memcmp(bytes, markers.start, width) == 0) {
      if (pending >= 0) {
        const int kept = TryKeep(pending, position - pending);
        if (kept < 0) return kept;
      }
      // This marker starts the next candidate, unless the kept data now
      // reaches beyond it.
      pending = position;
      if (m_dataStart + m_written > position) {
        pending = -1;
        next = m_dataStart + m_written;
      }
    }
    position = next;
  }
  // A read error leaves the rest of the data unknown: do not cut it off.
  if (m_readFailed) return kTavIoError;
  if (m_kept == 0) return -1;
  m_table.resize(m_kept);
  m_header.video_count = static_cast<int32_t>(m_kept);
  return m_file.Truncate(m_dataStart + m_written) ? 0 : kTavIoError;
}

int RescanFrames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table,
                 const FrameMarkers& markers) {
  FrameRescan rescan(file, header, table);
  return rescan.Run(markers);
}

}  // namespace

int CheckJpegFrames(const CTavFile& file, _struct_file_header& header,
                    const std::vector<_struct_video_index>& table, int64_t fileLength) {
  return CheckFrames(file, header, table, fileLength, kJpegMarkers);
}

int CheckMpeg4Frames(const CTavFile& file, _struct_file_header& header,
                     const std::vector<_struct_video_index>& table, int64_t fileLength) {
  return CheckFrames(file, header, table, fileLength, kMpeg4Markers);
}

int CheckH264Frames(const CTavFile& file, _struct_file_header& header,
                    const std::vector<_struct_video_index>& table, int64_t fileLength) {
  return CheckFrames(file, header, table, fileLength, kH264Markers);
}

int RescanJpegFrames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table) {
  return RescanFrames(file, header, table, kJpegMarkers);
}

int RescanMpeg4Frames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table) {
  return RescanFrames(file, header, table, kMpeg4Markers);
}

int RescanH264Frames(CTavFile& file, _struct_file_header& header, std::vector<_struct_video_index>& table) {
  return RescanFrames(file, header, table, kH264Markers);
}

int MoveFileBlock(CTavFile& file, int64_t target, int64_t source, int64_t length) {
  if (length < 0 || target < 0 || source < 0) return -1;
  if (length == 0) return 0;
  if (static_cast<uint64_t>(length) > kTavMaxBufferSize) return -1;
  TavBuffer buffer;
  if (ReserveBuffer(static_cast<size_t>(length), buffer) != 0) return -1;
  std::memset(buffer.get(), 0, static_cast<size_t>(length));
  if (file.ReadAt(source, buffer.get(), static_cast<size_t>(length)) < 0) return -1;
  return file.WriteAt(target, buffer.get(), static_cast<size_t>(length)) ? 0 : -1;
}
