#pragma once
// The header region of a recording file (header, tables, data sizes record:
// at most the codec's data_offset bytes) read with one open and one or two
// reads, so the check, the file information, the sound flag and the picture
// size probe of one file work on the same bytes in memory. Reads beyond the
// region go to the file, so every reader sees what it would see on the disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/recfile/TavFormat.h"

class CTavHeaderRegion {
 public:
  // Every codec but JPEG keeps its header region in the first 16 KiB.
  static constexpr int64_t kDefaultFirstRead = 16384;

  enum class State {
    Unread,   // nothing read yet
    Missing,  // the file could not be opened (as every reader would find)
    Failed,   // opened, but its length or bytes could not be read: an I/O
              // error that a later read may not repeat; readers go to the disk
    Read,     // the region bytes and the length are in memory
  };

  // Opens `path` read-only, takes its length and reads its first
  // min(length, region) bytes, where the region is the codec's data_offset
  // (16 KiB when the codec is unknown). The file is closed again. The first
  // read asks for `expectedRegion` bytes (the region of a file of the same
  // recording, say), so a right guess reads the region in one go.
  State Read(const std::string& path, int64_t expectedRegion = kDefaultFirstRead);

  // The region the file's codec calls for (after Read).
  int64_t Region() const { return m_region; }

  State GetState() const { return m_state; }
  const std::string& Path() const { return m_path; }

  // The reads of CTavFile: from memory inside the region, from the file
  // beyond it. A read that would pass the end of the file comes short.
  int64_t Length() const { return m_length; }
  bool ReadExactly(int64_t offset, void* buffer, size_t size) const;

 private:
  bool ReadRegion(const class CTavFile& file, int64_t expectedRegion);

  State m_state = State::Unread;
  std::string m_path;
  int64_t m_length = -1;
  int64_t m_region = kDefaultFirstRead;
  std::vector<uint8_t> m_bytes;  // the first min(length, region) bytes
};

// The header region readers of TavFormat.h on a region in memory; false
// where the same read of the file would come short.
bool ReadFileHeader(const CTavHeaderRegion& region, _struct_file_header& header);
bool ReadVideoTable(const CTavHeaderRegion& region, int32_t count,
                    std::vector<_struct_video_index>& table);
bool ReadAudioTable(const CTavHeaderRegion& region, int32_t videoCount, int32_t count,
                    std::vector<_struct_audio_index>& table);

// CheckTavFile on a region read with Read (a failed read checks the disk).
int CheckTavRegion(const CTavHeaderRegion& region);
