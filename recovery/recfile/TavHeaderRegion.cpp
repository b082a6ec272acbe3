#include "recovery/recfile/TavHeaderRegion.h"

#include <algorithm>
#include <cstring>

#include "recovery/recfile/TavFile.h"

namespace {

constexpr int64_t kSmallestRegion = 4096;
constexpr int64_t kLargestRegion = 65536;

// The region a file's codec byte calls for; 16 KiB for an unknown codec
// (whose readers stop at the header anyway).
int64_t RegionOf(const std::vector<uint8_t>& firstBytes) {
  if (firstBytes.size() < kTavHeaderSize) return CTavHeaderRegion::kDefaultFirstRead;
  _struct_file_header header;
  DecodeFileHeader(firstBytes.data(), header);
  const int32_t required = RequiredDataOffset(header.codec);
  return required > 0 ? required : CTavHeaderRegion::kDefaultFirstRead;
}

}  // namespace

bool CTavHeaderRegion::ReadRegion(const CTavFile& file, int64_t expectedRegion) {
  const int64_t first = std::clamp(expectedRegion, kSmallestRegion, kLargestRegion);
  m_bytes.resize(static_cast<size_t>(std::min(m_length, first)));
  const int64_t got = file.ReadAt(0, m_bytes.data(), m_bytes.size());
  if (got != static_cast<int64_t>(m_bytes.size())) return false;
  m_region = RegionOf(m_bytes);
  const int64_t wanted = std::min(m_length, m_region);
  if (wanted > got) {
    m_bytes.resize(static_cast<size_t>(wanted));
    const size_t rest = static_cast<size_t>(wanted - got);
    if (file.ReadAt(got, m_bytes.data() + got, rest) != static_cast<int64_t>(rest)) return false;
  } else {
    m_bytes.resize(static_cast<size_t>(wanted));
  }
  return true;
}

CTavHeaderRegion::State CTavHeaderRegion::Read(const std::string& path, int64_t expectedRegion) {
  m_path = path;
  m_bytes.clear();
  m_length = -1;
  m_region = kDefaultFirstRead;
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly, m_length)) return m_state = State::Missing;
  // A length that changes under the read, or a failed read, leaves the
  // answer to the disk.
  if (m_length < 0 || !ReadRegion(file, expectedRegion)) {
    m_bytes.clear();
    return m_state = State::Failed;
  }
  return m_state = State::Read;
}

bool CTavHeaderRegion::ReadExactly(int64_t offset, void* buffer, size_t size) const {
  if (offset < 0 || m_state != State::Read) return false;
  const auto end = static_cast<uint64_t>(offset) + size;
  if (end <= m_bytes.size()) {
    if (size > 0) std::memcpy(buffer, m_bytes.data() + offset, size);
    return true;
  }
  // The whole file is in memory: the read passes its end.
  if (static_cast<int64_t>(m_bytes.size()) >= m_length) return false;
  CTavFile file;
  return file.Open(m_path, CTavFile::Mode::ReadOnly) && file.ReadExactly(offset, buffer, size);
}
