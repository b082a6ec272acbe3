/*
 * Gives the database code its file operations as methods of one object, turning failures into
 * false instead of exceptions. Copying and installing go straight to the platform layer, while the
 * checks, deletion and permissions use std::filesystem with an error code.
 */
#include "recovery/indexdb/DbFileOps.h"

#include <filesystem>
#include <system_error>

#include "platform/FileCopy.h"
#include "platform/FileError.h"
#include "platform/FileFaults.h"
#include "platform/Utf8Path.h"

namespace idxdb {
namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using platform::InjectFault;

}  // namespace

bool CDbFileOps::Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(platform::Utf8Path(path), ec);
}

bool CDbFileOps::IsPresent(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, so a dangling link counts as present, and so does a path whose
  // status cannot be read.
  return fs::symlink_status(platform::Utf8Path(path), ec).type() != fs::file_type::not_found;
}

bool CDbFileOps::ReplaceWithCopy(const std::string& from, const std::string& to) {
  return platform::CopyFileAtomically(from, to);
}

bool CDbFileOps::CreateTemporaryBeside(const std::string& target, const std::string& modeOf,
                                       std::string& temporary) {
  return platform::CreateTemporaryBeside(target, modeOf, temporary);
}

bool CDbFileOps::InstallTemporary(const std::string& temporary, const std::string& target) {
  return platform::InstallTemporary(temporary, target);
}

bool CDbFileOps::Remove(const std::string& path) {
  if (InjectFault(FileOp::Delete)) {
    platform::NoteFileError(path);
    return false;
  }
  std::error_code ec;
  // A file that is already gone sets no error, so removing it succeeds.
  fs::remove(platform::Utf8Path(path), ec);
  if (ec) platform::NoteFileError(path, ec.value());
  return !ec;
}

bool CDbFileOps::MakeWritable(const std::string& path) {
  std::error_code ec;
  // Replacing drops all other permission bits, including those of group and others on POSIX.
  fs::permissions(platform::Utf8Path(path), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace, ec);
  return !ec;
}

CDbFileOps& CDbFileOps::Default() {
  // Built at the first call and shared by all callers afterwards.
  static CDbFileOps ops;
  return ops;
}

}  // namespace idxdb
