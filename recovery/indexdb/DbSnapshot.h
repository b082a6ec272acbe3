#pragma once
// The backup of a day's current database, taken through SQLite rather than
// as a copy of the file's bytes: the recorder may have crashed in the middle
// of a transaction (a hot rollback journal beside the file, or uncommitted
// frames in a WAL file), or another process may be writing the day right
// now. A byte copy would then capture pages that were never committed;
// SQLite shows the committed content only.
#include <string>

namespace idxdb {

// What the snapshot was doing when it failed, for the log.
struct SnapshotFailure {
  int result = 0;         // SQLite result code
  const char* step = "";  // "open", "read", "backup", ...
};

// Copies the committed content of the existing database `source` into the
// empty file `target`, which afterwards is a database of its own in
// rollback-journal mode with no journal file beside it. A writer holding
// the source locked is waited for up to `busyTimeoutMs`.
//
// The source is opened for reading and writing although nothing is written
// to it: only so can SQLite roll back a hot journal (the committed content
// is what any SQLite client sees after that rollback) and fold a WAL file
// into the database when the last connection closes. The content of the
// source does not change. 0, or the SQLite result of the failing step.
int SnapshotDatabase(const std::string& source, const std::string& target, int busyTimeoutMs,
                     SnapshotFailure& failure);

// True for the results of a source that SQLite cannot read as a database at
// all (not a database, or damaged beyond its header).
bool IsUnreadableDatabase(int result);

}  // namespace idxdb
