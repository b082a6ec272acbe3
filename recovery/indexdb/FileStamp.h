#pragma once
// Size and modification time of a file: what the manager compares to know
// that a database it read earlier is still the same file.
#include <cstdint>
#include <string>

namespace idxdb {

struct FileStamp {
  bool exists = false;
  uintmax_t size = 0;
  int64_t modified = 0;  // in the file system's own clock ticks

  bool operator==(const FileStamp&) const = default;

  static FileStamp Of(const std::string& path);
};

}  // namespace idxdb
