#include "recovery/indexdb/DbSnapshot.h"

#include <sqlite3.h>

#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

// Owns one running online backup.
class OnlineBackup {
 public:
  OnlineBackup(sqlite3* target, sqlite3* source)
      : m_backup(sqlite3_backup_init(target, "main", source, "main")) {}
  ~OnlineBackup() { Finish(); }
  OnlineBackup(const OnlineBackup&) = delete;
  OnlineBackup& operator=(const OnlineBackup&) = delete;

  bool started() const { return m_backup != nullptr; }
  // Copies every page in one step; SQLITE_DONE when all were copied.
  int CopyAll() { return sqlite3_backup_step(m_backup, -1); }
  int Finish() {
    if (m_backup == nullptr) return SQLITE_OK;
    int rc = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    return rc;
  }

 private:
  sqlite3_backup* m_backup;
};

int Fail(SnapshotFailure& failure, int result, const char* step) {
  failure.result = result;
  failure.step = step;
  return result;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

int SnapshotDatabase(const std::string& source, const std::string& target, int busyTimeoutMs,
                     SnapshotFailure& failure) {
  failure = SnapshotFailure{};
  SqliteConnection from;
  int rc = from.OpenExisting(source);
  if (rc != SQLITE_OK) return Fail(failure, rc, "open");
  sqlite3_busy_timeout(from.get(), busyTimeoutMs);
  // The read transaction takes the shared lock through the busy handler,
  // waiting for a writer within the time-out; taking it rolls back a hot
  // journal. The backup then copies inside this same transaction.
  rc = Exec(from.get(), "BEGIN; SELECT count(*) FROM sqlite_master;");
  if (rc != SQLITE_OK) return Fail(failure, rc, "read");

  SqliteConnection to;
  rc = to.OpenReadWrite(target);
  if (rc != SQLITE_OK) return Fail(failure, rc, "open backup");
  // The target is a temporary file that is flushed and renamed into place
  // only once whole, so it needs neither a journal nor SQLite's own syncs.
  rc = Exec(to.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  if (rc != SQLITE_OK) return Fail(failure, rc, "prepare backup");
  {
    OnlineBackup backup(to.get(), from.get());
    if (!backup.started()) return Fail(failure, sqlite3_errcode(to.get()), "backup");
    rc = backup.CopyAll();
    const int finished = backup.Finish();
    if (rc != SQLITE_DONE) return Fail(failure, rc, "backup");
    if (finished != SQLITE_OK) return Fail(failure, finished, "backup");
  }
  Exec(from.get(), "COMMIT;");
  // The copied header keeps the source's journal mode; a WAL header would
  // make every later reader of the backup create "-wal" and "-shm" files.
  rc = Exec(to.get(), "PRAGMA journal_mode=DELETE;");
  if (rc != SQLITE_OK) return Fail(failure, rc, "journal mode");
  rc = to.Close();
  if (rc != SQLITE_OK) return Fail(failure, rc, "close backup");
  // Closing the source may fold a WAL file into it; the backup is whole
  // whatever that gives.
  from.Close();
  return SQLITE_OK;
}

bool IsUnreadableDatabase(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace idxdb
