#pragma once
// Shared helpers of the recording file tests: a scratch folder and small
// views into file bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavTime.h"
#include "tools/tavgen/TavGen.h"

namespace testsupport {

// A fresh folder per test, removed afterwards, below one folder per process.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    m_path = std::filesystem::temp_directory_path() / ("recfile_tests_" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    // The process's shared folder goes with its last test folder (a folder
    // that still holds one is not removed).
    std::filesystem::remove(m_path.parent_path(), ignored);
  }
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path m_path;
};

inline _struct_file_header HeaderOf(const std::vector<uint8_t>& bytes) {
  _struct_file_header header;
  DecodeFileHeader(bytes.data(), header);
  return header;
}

inline _struct_video_index VideoRowOf(const std::vector<uint8_t>& bytes, int index) {
  _struct_video_index row;
  DecodeVideoIndex(bytes.data() + kTavHeaderSize + static_cast<size_t>(index) * kTavVideoIndexSize, row);
  return row;
}

inline void SetVideoRow(std::vector<uint8_t>& bytes, int index, const _struct_video_index& row) {
  EncodeVideoIndex(row, bytes.data() + kTavHeaderSize + static_cast<size_t>(index) * kTavVideoIndexSize);
}

// Sum of the bytes 0 .. data_offset - 5, as header_sum holds it.
inline uint32_t ByteSum(const std::vector<uint8_t>& bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

inline uint32_t StoredHeaderSum(const std::vector<uint8_t>& bytes) {
  const size_t at = static_cast<size_t>(HeaderOf(bytes).data_offset) - 4;
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// A small recording; JPEG pictures are kept tiny so tests stay quick.
inline tavgen::RecordingSpec SmallSpec(tavgen::Codec codec, int videoCount, int audioCount = 0) {
  tavgen::RecordingSpec spec;
  spec.codec = codec;
  spec.start = MakeFileTime(2024, 1, 5, 10, 15, 0, 100);
  spec.video_count = videoCount;
  spec.interval_ms = codec == tavgen::Codec::Jpeg ? 200 : 1000;
  spec.extra_frames = codec == tavgen::Codec::Jpeg ? 0 : 9;
  spec.audio_count = audioCount;
  spec.width = 48;
  spec.height = 32;
  spec.seed = 7;
  return spec;
}

}  // namespace testsupport
