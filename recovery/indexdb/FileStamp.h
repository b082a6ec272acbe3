#pragma once
// What the manager compares to know that a database file it read earlier is
// still the same: which file the path leads to, its size, modification time
// (as finely as the file system keeps it) and the 100-byte SQLite header,
// whose change counter every commit in rollback-journal mode moves (the
// modification time alone is too coarse on some file systems to see a
// write in the same few milliseconds, and another file put under the name
// may carry the same time and header).
#include <array>
#include <cstdint>
#include <string>

#include "platform/RandomAccessFile.h"

namespace idxdb {

struct FileStamp {
  bool exists = false;
  platform::FileStamp file;  // file identity, length and modification time
  std::array<unsigned char, 100> header{};

  bool operator==(const FileStamp&) const = default;

  // True when the file is an SQLite database in rollback-journal mode, whose
  // header shows every committed change; a WAL database keeps its changes
  // in another file and is never taken as unchanged.
  bool ShowsEveryCommit() const;

  static FileStamp Of(const std::string& path);
};

// The change counter of the database file at `path` (header offset 24), when
// the file is an SQLite database in rollback-journal mode.
bool ReadChangeCounter(const std::string& path, uint32_t& counter);

}  // namespace idxdb
