/*
 * Forwards each file operation of the store unchanged to the platform layer, so callers work with
 * path strings and a bool and learn of a failure, but not its cause.
 */
#include "recovery/store/StoreFiles.h"

#include "platform/FileCopy.h"
#include "platform/FileSystem.h"

bool PathExists(const std::string& path) { return platform::EntryExists(path); }

bool IsRegularStoreFile(const std::string& path) { return platform::IsRegularEntry(path); }

bool DeleteStoreFile(const std::string& path) { return platform::RemoveFile(path); }

bool MoveStoreFile(const std::string& source, const std::string& target) {
  return platform::RenameFile(source, target);
}

bool CopyStoreFile(const std::string& source, const std::string& target) {
  return platform::CopyFileAtomically(source, target);
}
