#pragma once
// Copies a whole file into place without ever leaving a half-written target:
// the copy goes to a temporary file beside the target, is flushed, and is
// renamed over the target. Every step asks the file fault layer first. A
// target that is replaced keeps its permission bits, a new one takes the
// source's; a source that is no regular file is refused without blocking.
#include <string>

namespace platform {

struct FileCopyOptions {
  // Flush the target's folder after the rename, so that the rename survives
  // a power cut.
  bool syncFolder = true;
};

// False when any step failed; the target is then untouched and no temporary
// file is left behind.
bool CopyFileAtomically(const std::string& source, const std::string& target,
                        const FileCopyOptions& options = {});

// The same steps for a file that another writer fills: an empty temporary
// file beside `target`, under the hidden name the copy uses, with the
// permission bits a copy of `modeOf` would get. False (and no file made)
// when it cannot be created.
bool CreateTemporaryBeside(const std::string& target, const std::string& modeOf, std::string& temporary);

// Flushes the finished `temporary` to the disk and renames it over `target`.
// False when any step failed; the target is then untouched and the
// temporary file removed.
bool InstallTemporary(const std::string& temporary, const std::string& target,
                      const FileCopyOptions& options = {});

}  // namespace platform
