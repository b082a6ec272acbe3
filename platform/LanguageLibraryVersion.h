#pragma once
// The version record our programs and libraries carry in their file (an ELF
// section ".tav_version" on POSIX, added by rb_add_version_record in CMake).
// It is read from the file on disk, never from a loaded module.
#include <cstdint>
#include <string>

namespace platform {

struct FileVersionRecord {
  uint16_t version[4] = {0, 0, 0, 0};  // most significant first: 4.4.0.0
  bool hasTranslation = false;
  uint16_t language = 0;  // e.g. 0x0409
  uint16_t codePage = 0;  // e.g. 0x04b0
  std::string privateBuild;
};

// Reads the record of the file at `path`; false when the file cannot be read
// or carries no (valid) record.
bool ReadFileVersionRecord(const std::string& path, FileVersionRecord& record);

}  // namespace platform
