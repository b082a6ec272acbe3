#pragma once
// An open file read and written at given offsets: the recording files. Other
// processes may go on reading and writing the same file and others beside it
// (the recorder keeps writing while a run works). Every step asks the file
// fault layer (FileFaults.h) first; a failed step leaves errno set (on
// Windows the number nearest to the Win32 error), so a caller can note it in
// the file error record (FileError.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What tells one state of a file from another without reading it: which
// file a path led to, its length and its last modification.
struct FileStamp {
  uint64_t device = 0;
  uint64_t file = 0;
  int64_t length = -1;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class RandomAccessFile {
 public:
  enum class Access { Read, ReadWrite };

  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;
  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;

  // Opens an existing regular file and gives its length. A special file is
  // refused without blocking; a link is refused for ReadWrite, since it could
  // lead out of the folder the caller checked.
  bool Open(const std::string& path, Access access, int64_t& length);
  // The same, giving the file's stamp at the open.
  bool Open(const std::string& path, Access access, FileStamp& stamp);
  // Creates a new empty file under the temporary name beside `neighbour`
  // (TemporaryName.h), open for reading and writing; `path` receives its name.
  bool CreateTemporaryBeside(const std::string& neighbour, std::string& path);
  // Gives the open file the access rights of the file at `path`, so a file
  // that replaces it keeps them.
  bool CopyAccessFrom(const std::string& path);
  void Close();
  bool IsOpen() const;

  // Current length in bytes, -1 when it cannot be had.
  int64_t Length() const;
  // Reads up to `size` bytes at `offset`: the number read (short at the end of
  // the file), -1 on an error or a negative offset.
  int64_t ReadAt(int64_t offset, void* buffer, size_t size) const;
  // The first offset at or after `offset` where the file may hold anything but
  // zeros (holes of a sparse file skipped); the length when only a hole
  // follows; `offset` itself where the system cannot tell.
  int64_t DataAtOrAfter(int64_t offset) const;
  // Tells the system that `size` bytes at `offset` will soon be read, so a
  // cold disk fetches them meanwhile. Only a hint: nothing is read here, and
  // where the system takes no such hint nothing happens.
  void AdviseWillRead(int64_t offset, int64_t size) const;
  // Writes all `size` bytes at `offset`; false on any failure.
  bool WriteAt(int64_t offset, const void* buffer, size_t size);
  // Cuts or extends (with zeros) the file to `length` bytes.
  bool Truncate(int64_t length);
  // Flushes written data to the disk.
  bool Flush();

 private:
  // A descriptor on POSIX, a HANDLE on Windows; -1 for none on both.
  intptr_t m_handle = -1;
};

// Length of the file at `path` (a link followed), -1 when it cannot be had.
int64_t FileLength(const std::string& path);
// The stamp of the file `path` leads to; false when its status cannot be read.
bool FileStampOf(const std::string& path, FileStamp& stamp);

// Stamps of files asked one after another, mostly several from the same
// folder (the files of one hour): the folder of the last path asked is held
// open and the next file in it is looked up by its name there, so the system
// walks the folder's path once, not once a file. Each stamp is the one
// FileStampOf gives for the path while the folder stays where it was; a
// caller that moves or deletes folders calls Forget first.
class FileStampReader {
 public:
  FileStampReader() = default;
  ~FileStampReader();
  FileStampReader(const FileStampReader&) = delete;
  FileStampReader& operator=(const FileStampReader&) = delete;

  // The stamp of the file `path` leads to; false when its status cannot be
  // read.
  bool StampOf(const std::string& path, FileStamp& stamp);
  // Lets go of the folder held: the next path's folder is opened anew.
  void Forget();

 private:
  std::string m_folder;    // the folder held, as the paths spell it
  intptr_t m_handle = -1;  // its descriptor on POSIX; unused on Windows
};

}  // namespace platform
