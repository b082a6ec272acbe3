// The database manager's set-up: construction and test seams, its log, SQL
// with retries, connections, and initialising a day (backup, fresh tables).
#include "recovery/indexdb/RcvDataBaseManager.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/PathSeparator.h"
#include "recovery/common/Config.h"
#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/SqlExecText.h"

namespace {

constexpr const char kModule[] = "RcvDataBaseManager";
constexpr int kLogLevel = 1;

// Together with the ten attempts below, a new database that stays locked can hold up one table
// creation for about 100 seconds (10 x 10000 ms) before it fails.
constexpr int kCreateBusyTimeoutMs = 10000;
constexpr int kCreateAttempts = 10;

}  // namespace

CRcvDataBaseManager::CRcvDataBaseManager()
    : m_nProgress(0),
      m_nRunState(kRunStateRunning),
      m_bIdxTableCreated(false),
      m_bCntTableCreated(false),
      m_nDate(0),
      m_pFileOps(&idxdb::CDbFileOps::Default()) {}

// The manager keeps the bare pointer without owning it, so `ops` must outlive its use here; null
// goes back to the default operations.
void CRcvDataBaseManager::SetFileOpsForTesting(idxdb::CDbFileOps* ops) {
  m_pFileOps = ops != nullptr ? ops : &idxdb::CDbFileOps::Default();
}

void CRcvDataBaseManager::SetBusyTimeoutForTesting(std::function<int(int)> map) {
  m_fnBusyTimeout = std::move(map);
}

void CRcvDataBaseManager::SetLogObserverForTesting(std::function<void(int, const std::string&)> observer) {
  m_fnLogObserver = std::move(observer);
}

bool CRcvDataBaseManager::IsCancelRequested() const { return m_nRunState.load() == kRunStateCancelRequested; }

void CRcvDataBaseManager::Log(int line, int kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up the list it is given, so it runs on a copy and `args` stays unread
  // for the formatting pass.
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // A negative length is a formatting error; the line is then still logged, with empty text.
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  // The finished text goes in as an argument of "%s", so a percent sign in a path is not read as a
  // format again.
  m_log.WriteLog(kModule, line, kLogLevel, kind, -1, -1, "%s", text.c_str());
  if (m_fnLogObserver) m_fnLogObserver(kind, text);
}

// Without a mapping set, the requested time-out is used as it is.
int CRcvDataBaseManager::BusyTimeout(int requestedMs) const {
  return m_fnBusyTimeout ? m_fnBusyTimeout(requestedMs) : requestedMs;
}

// Every failure is retried, not just a busy database, with no pause beyond SQLite's own busy wait.
// With `attempts` below 1 nothing runs and the result is still SQLITE_OK.
int CRcvDataBaseManager::SqlExec(sqlite3* db, const std::string& sql, int busy_timeout_ms, int attempts) {
  const std::string text = idxdb::SqlExecText(sql);
  if (attempts < 1) return SQLITE_OK;
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    sqlite3_busy_timeout(db, BusyTimeout(busy_timeout_ms));
    rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return SQLITE_OK;
  }
  // Reached once all attempts have failed; the logged count leaves out the first try, so 10
  // attempts show as times:9.
  DB_LOG(kLogWrn, "{2100}sqlite3_exec() Retry [err:%d][times:%d][date:%d]", rc, attempts - 1, m_nDate);
  return rc;
}

int CRcvDataBaseManager::OpenNewDataBase(idxdb::SqliteConnection& db) {
  int rc = db.OpenReadWrite(m_strNewDBPath);
  if (rc != SQLITE_OK) DB_LOG(kLogErr, "{3101}sqlite3_open16() [err:%d][date:%d]", rc, m_nDate);
  return rc;
}

// A failed close is only logged, so the caller's own result stands.
void CRcvDataBaseManager::CloseLogged(idxdb::SqliteConnection& db) {
  if (db.Close() != SQLITE_OK) DB_LOG(kLogErr, "{3107}sqlite3_close() [date:%d]", m_nDate);
}

void CRcvDataBaseManager::FinalizeLogged(idxdb::SqliteStatement& stmt) {
  if (stmt.Finalize() != SQLITE_OK) DB_LOG(kLogErr, "{3106}sqlite3_finalize() [date:%d]", m_nDate);
}

int CRcvDataBaseManager::InitializeDataBase(int day, const std::string& folder) {
  ForgetOldReserves();
  m_nDate = day;
  const std::string dayText = std::to_string(day);
  // Day 7 gives 7.db, 7_new.db and 7_bak.db, all in `folder`.
  const std::string base = folder + platform::kPathSeparator + dayText;
  m_strDBPath = base + ".db";
  m_strNewDBPath = base + "_new.db";
  m_strBakDBPath = base + "_bak.db";

  if (make_path_folders(m_strDBPath) == -1)
    DB_LOG(kLogErr, "{3011}_mkdir() Error [path:%s]", m_strDBPath.c_str());
  // A day whose database exists but could not be backed up is not rebuilt:
  // nothing of it has been touched, and the caller fails the day.
  int rc = TakeBackup();
  // Runs before the tables are created, so that they go into a fresh file, and only after a
  // successful backup.
  if (rc == 0) rc = DropLeftoverNewDataBase();
  if (rc == 0) rc = CreateTables();
  uint32_t counter = 0;
  // The counter is read after both tables are committed, since those commits change it.
  // TotalsFromTally later trusts the tally only while the file still shows the expected counter;
  // if this read fails, the fast merge reads the table instead.
  if (rc == SQLITE_OK && idxdb::ReadChangeCounter(m_strNewDBPath, counter)) m_newRows.Start(counter);
  DB_LOG(kLogInf, "{1105}InitializeDataBase() [date:%d]", m_nDate);
  return rc;
}

int CRcvDataBaseManager::CreateTables() {
  int rc = CreateIdxTable();
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3108}CreateIdxTable() [err:%d][date:%d]", rc, m_nDate);
    m_bIdxTableCreated = false;
    return rc;
  }
  m_bIdxTableCreated = true;
  // Each table is created over its own connection, so a failure here does not undo the first one.
  rc = CreateCntTable();
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3100}CreateCntTable() [err:%d][date:%d]", rc, m_nDate);
    m_bCntTableCreated = false;
    return rc;
  }
  m_bCntTableCreated = true;
  return SQLITE_OK;
}

int CRcvDataBaseManager::CreateIdxTable() {
  return CreateTable(idxdb::kCreateIdxTableSql, 1100, "CreateIdxTable");
}

int CRcvDataBaseManager::CreateCntTable() {
  return CreateTable(idxdb::kCreateCntTableSql, 1101, "CreateCntTable");
}

int CRcvDataBaseManager::CreateTable(const char* createSql, int okCode, const char* okText) {
  // Done before the open, so even a failed creation leaves no tally describing an earlier state of
  // the file; InitializeDataBase starts it again.
  m_newRows.Invalidate();
  idxdb::SqliteConnection db;
  int rc = OpenNewDataBase(db);
  if (rc != SQLITE_OK) return rc;
  rc = SqlExec(db.get(), createSql, kCreateBusyTimeoutMs, kCreateAttempts);
  if (rc == SQLITE_OK) DB_LOG(kLogInf, "{%04d}%s OK [date:%d]", okCode, okText, m_nDate);
  CloseLogged(db);
  return rc;
}
