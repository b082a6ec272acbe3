#pragma once
// The last failed file operation of the calling thread: its path and the
// system's error number. The run reads it after a day failed, so that a
// terminal can say which file failed and why; result codes and log lines
// stay as they are. Each thread has its own record.
#include <string>

namespace platform {

struct FileError {
  std::string path;  // empty: nothing failed since the last clear
  int number = 0;    // errno of the failure; 0 when the system gave none
};

// Records a failed operation on `path` with errno as it is now (or `number`).
void NoteFileError(const std::string& path);
void NoteFileError(const std::string& path, int number);
FileError LastFileError();
void ClearFileError();

// "Permission denied" for EACCES; an empty text for 0.
std::string SystemErrorText(int number);

}  // namespace platform
