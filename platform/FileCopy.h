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

}  // namespace platform
