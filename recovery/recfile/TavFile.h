#pragma once
// An open recording file: positional reads and writes, length and truncation.
// The one place of the recording code that opens files; the system's calls
// are the platform layer's (RandomAccessFile.h). Every open file is closed by
// the owner's destructor on every path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/RandomAccessFile.h"

// What tells one state of a file from another without reading it: which
// file a path led to, its length and its last modification.
using TavFileStamp = platform::FileStamp;
// Stamps of the files of one folder after another, the folder held open.
using TavFileStampReader = platform::FileStampReader;

class CTavFile {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  CTavFile() = default;
  ~CTavFile() = default;  // the platform file closes itself
  CTavFile(const CTavFile&) = delete;
  CTavFile& operator=(const CTavFile&) = delete;
  CTavFile(CTavFile&& other) noexcept = default;
  CTavFile& operator=(CTavFile&& other) noexcept = default;

  // Opens an existing regular file in binary mode; other openers may read and
  // write. A special file is refused without blocking, and a symbolic link is
  // refused for writing.
  bool Open(const std::string& path, Mode mode);
  // The same, giving the file's length at the open (one status query less).
  bool Open(const std::string& path, Mode mode, int64_t& length);
  // The same, giving the file's stamp at the open.
  bool Open(const std::string& path, Mode mode, TavFileStamp& stamp);
  // Creates a new empty file with a unique name beside `neighbourPath` (same
  // folder, name beginning with "." so folder listings skip it) and opens it
  // for reading and writing. The chosen path is in Path().
  bool CreateUniqueBeside(const std::string& neighbourPath);
  // Gives the open file the permission bits of the file at `path`, so a file
  // that replaces it keeps them.
  bool CopyPermissionsFrom(const std::string& path);
  void Close();
  const std::string& Path() const { return m_path; }

  // Current length in bytes, -1 when it cannot be had.
  int64_t Length() const;
  // Reads up to `size` bytes at `offset`; gives the number read (short at the
  // end of the file), -1 on an error or a negative offset.
  int64_t ReadAt(int64_t offset, void* buffer, size_t size) const;
  // The first offset at or after `offset` where the file may hold anything
  // but zeros: the holes of a sparse file are skipped; the file's length
  // when only a hole follows; `offset` itself where the system cannot tell.
  int64_t SkipHole(int64_t offset) const;
  // Reads exactly `size` bytes; false on a short read.
  bool ReadExactly(int64_t offset, void* buffer, size_t size) const;
  // Tells the system that `size` bytes at `offset` will soon be read, so a
  // cold disk fetches them meanwhile. Only a hint: nothing is read here.
  void AdviseWillRead(int64_t offset, int64_t size) const;
  // Writes all `size` bytes at `offset`; false on any failure.
  bool WriteAt(int64_t offset, const void* buffer, size_t size);
  // Writes `count` zero bytes at `offset` in bounded pieces.
  bool WriteZeros(int64_t offset, int64_t count);
  // Cuts or extends (with zeros) the file to `length` bytes.
  bool Truncate(int64_t length);
  // Flushes written data to the disk.
  bool Flush();

 private:
  platform::RandomAccessFile m_file;
  std::string m_path;
};

// Length of the file at `path`, -1 when its status cannot be read.
int64_t TavFileLength(const std::string& path);
// The stamp of the file `path` leads to; false when its status cannot be read.
bool TavFileStampOf(const std::string& path, TavFileStamp& stamp);
// True when `path` names an existing file or folder.
bool TavPathExists(const std::string& path);
// Renames `from` over `to` in one step (same folder). False on failure.
bool TavReplaceFile(const std::string& from, const std::string& to);
// Deletes a file; false when it could not be deleted.
bool TavDeleteFile(const std::string& path);
