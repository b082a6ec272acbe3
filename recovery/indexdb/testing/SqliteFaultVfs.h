#pragma once
// Injected failures inside SQLite's own file access, for tests. While a
// ScopedSqliteFaults lives, every connection that opens a database without
// naming a VFS goes through a VFS that wraps the default one: it counts each
// file operation of SQLite by kind and can make the N-th counted one fail
// (once or from then on), or refuse writes past a file size as a full disk
// would. The project's own fault layer (platform/FileFaults.h) does not see
// these operations: SQLite does its own reads, writes, locks and syncs.
//
//   idxdb::testing::SqliteFaultPlan plan;
//   plan.failAt = 3;                      // the third write-side operation
//   plan.files = idxdb::testing::PathsContaining("_new.db");
//   idxdb::testing::ScopedSqliteFaults faults(plan);
//   ... run the code under test ...
//   faults.Fired(), faults.Count(SqliteOp::Write), faults.FirstFaultKind()
//
// One scope at a time per process; a connection opened inside the scope must
// be closed before the scope ends.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace idxdb::testing {

// The operations of SQLite's file layer that the VFS counts. Lock covers
// the xLock calls, Shm the shared-memory calls of a WAL database, Delete
// and Access the VFS's own file deletion and existence checks.
enum class SqliteOp { Open, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, Delete, Access, Shm };
inline constexpr int kSqliteOpKinds = 11;

// Name of a kind for reports ("open", "write", ...).
const char* SqliteOpName(SqliteOp op);

// A set of kinds as bits (1 << kind).
using SqliteOpSet = uint32_t;
constexpr SqliteOpSet SqliteOps(std::initializer_list<SqliteOp> ops) {
  SqliteOpSet set = 0;
  for (SqliteOp op : ops) set |= SqliteOpSet{1} << static_cast<int>(op);
  return set;
}
// What a failing disk or a full one breaks while a database is written.
inline constexpr SqliteOpSet kWriteSideOps = SqliteOps(
    {SqliteOp::Open, SqliteOp::Write, SqliteOp::Truncate, SqliteOp::Sync, SqliteOp::Lock, SqliteOp::Delete});
inline constexpr SqliteOpSet kAllSqliteOps = (SqliteOpSet{1} << kSqliteOpKinds) - 1;

struct SqliteFaultPlan {
  // Fail the counted operation with this number (1-based); 0 only counts.
  uint64_t failAt = 0;
  // Every later counted operation fails too, like a disk gone bad or full.
  bool sticky = false;
  // The kinds that are counted towards failAt and may fail.
  SqliteOpSet kinds = kWriteSideOps;
  // The files whose operations are counted (SQLite's full path, journals
  // included); all files when empty. Temporary files have the empty path.
  std::function<bool(const std::string& path)> files;
  // Result of a failed write: SQLITE_IOERR_WRITE, or SQLITE_FULL for a full
  // disk. A failed lock gives lockError (SQLITE_BUSY for another process).
  int writeError = SQLITE_IOERR_WRITE;
  int lockError = SQLITE_IOERR_LOCK;
  // Writes of counted files that would reach past this many bytes fail with
  // SQLITE_FULL, as on a disk with that much room for the file; -1 none.
  int64_t maxFileSize = -1;
};

// A `files` filter: the paths that contain `text` ("_new.db" takes the new
// database and its journals).
std::function<bool(const std::string& path)> PathsContaining(std::string text);

// Installs the VFS as SQLite's default with fresh counts; the VFS that was
// the default before is the default again on destruction.
class ScopedSqliteFaults {
 public:
  explicit ScopedSqliteFaults(SqliteFaultPlan plan);
  ~ScopedSqliteFaults();
  ScopedSqliteFaults(const ScopedSqliteFaults&) = delete;
  ScopedSqliteFaults& operator=(const ScopedSqliteFaults&) = delete;

  // Operations of one kind on counted files seen so far (failed ones too).
  uint64_t Count(SqliteOp op) const;
  // Operations that counted towards failAt.
  uint64_t Counted() const;
  // Whether a failure was injected, the kind of the first, and how many.
  bool Fired() const { return FirstFaultKind().has_value(); }
  std::optional<SqliteOp> FirstFaultKind() const;
  uint64_t FaultsInjected() const;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace idxdb::testing
