#pragma once
// The file operations on a day's database files. Copies replace their target
// atomically so a day never loses its database half way. Tests derive from
// this to make a step fail.
#include <string>

namespace idxdb {

class CDbFileOps {
 public:
  virtual ~CDbFileOps() = default;

  virtual bool Exists(const std::string& path);
  // Copies `from` to a temporary file beside `to`, flushes it to disk and
  // renames it over `to`. On failure `to` is unchanged and no temporary file
  // is left behind.
  virtual bool ReplaceWithCopy(const std::string& from, const std::string& to);
  // True when the file is gone afterwards (also when it never existed).
  virtual bool Remove(const std::string& path);
  // Read and write for the owner only (removes a read-only mark).
  virtual bool MakeWritable(const std::string& path);

  // The implementation every manager uses unless a test replaces it.
  static CDbFileOps& Default();
};

}  // namespace idxdb
