#pragma once
// The header region of a recording file (header, tables, data sizes record,
// inside the codec's data_offset bytes) read with one open and mostly one
// read, so the check, the file information, the sound flag and the picture
// size probe of one file work on the same bytes in memory. Only the part of
// the region that holds the header and the tables is read (the rest is zero
// bytes no reader looks at); any read beyond the bytes in memory goes to the
// file, so every reader sees exactly what it would see on the disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"

class CTavHeaderRegion {
 public:
  // Most recording files keep header and tables in their first 4 KiB.
  static constexpr int64_t kDefaultFirstRead = 4096;

  enum class State {
    Unread,   // nothing read yet
    Missing,  // the file could not be opened (as every reader would find)
    Failed,   // opened, but its length or bytes could not be read: an I/O
              // error that a later read may not repeat; readers go to the disk
    Read,     // the file's header and tables and its length are in memory
  };

  // Opens `path` read-only, takes its length and reads the start of the file
  // up to the end of its tables (at most the codec's data_offset; the header
  // alone for an unknown codec). The file is closed again. The first read
  // asks for `expectedBytes` (what the last file of the same camera needed),
  // so a right guess reads the file once.
  // With `warmFirstPicture`, the first picture of a JPEG file (which the
  // size probe reads) is asked of the disk meanwhile; the bytes read are
  // the same.
  State Read(const std::string& path, int64_t expectedBytes = kDefaultFirstRead,
             bool warmFirstPicture = false);

  // The bytes of the region that the file's header and tables use (after Read).
  int64_t UsedBytes() const { return m_used; }

  State GetState() const { return m_state; }
  const std::string& Path() const { return m_path; }

  // The reads of CTavFile: from memory where the bytes were read, from the
  // file beyond them. A read that would pass the end of the file comes short.
  int64_t Length() const { return m_stamp.length; }
  // Which file was read, its length and modification at the open.
  const TavFileStamp& Stamp() const { return m_stamp; }
  bool ReadExactly(int64_t offset, void* buffer, size_t size) const;

 private:
  bool ReadRegion(const class CTavFile& file, int64_t expectedBytes);
  void WarmFirstPicture(const class CTavFile& file) const;

  State m_state = State::Unread;
  std::string m_path;
  TavFileStamp m_stamp;
  int64_t m_used = static_cast<int64_t>(kTavHeaderSize);
  std::vector<uint8_t> m_bytes;  // the start of the file
};
