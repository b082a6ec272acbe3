#pragma once
// The file operations on a day's database files. Copies replace their target
// atomically so a day never loses its database half way. Tests derive from
// this to make a step fail.
#include <string>

namespace idxdb {

class CDbFileOps {
 public:
  virtual ~CDbFileOps() = default;

  // A regular file (also through a symbolic link).
  virtual bool Exists(const std::string& path);
  // Anything at all under that name, a dangling link or a folder included;
  // true also when the folder cannot be searched to tell.
  virtual bool IsPresent(const std::string& path);
  // Copies `from` to a temporary file beside `to`, flushes it to disk and
  // renames it over `to`. On failure `to` is unchanged and no temporary file
  // is left behind.
  virtual bool ReplaceWithCopy(const std::string& from, const std::string& to);
  // An empty hidden temporary file beside `target` for SQLite to fill, with
  // the permission bits a copy of `modeOf` would get, and its installation: flushed and renamed over
  // `target`. A failed installation leaves `target` unchanged and removes the temporary file.
  virtual bool CreateTemporaryBeside(const std::string& target, const std::string& modeOf,
                                     std::string& temporary);
  virtual bool InstallTemporary(const std::string& temporary, const std::string& target);
  // True when the file is gone afterwards (also when it never existed).
  virtual bool Remove(const std::string& path);
  // Read and write for the owner only (removes a read-only mark).
  virtual bool MakeWritable(const std::string& path);

  // The implementation every manager uses unless a test replaces it.
  static CDbFileOps& Default();
};

}  // namespace idxdb
