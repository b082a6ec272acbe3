#pragma once
// The database manager: builds one day's index database at a time, merges it
// with what the recorder's old database knew and swaps the day's files.
// Every operation opens and closes its own SQLite connection.
//
// Its sources, one part each: RcvDataBaseManager.cpp (set-up, log, SQL with
// retries, connections, initialising a day), RcvDataBaseInsert.cpp (row
// insertion), RcvDataBaseReserves.cpp (the reserve01 carry-over, plain and
// fast), RcvDataBaseMerge.cpp (the merge, plain and fast, and its reads of
// the new and old tables), RcvDataBaseFiles.cpp (backup, swap, cancel,
// delete).
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/PrintfFormat.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/RunState.h"
#include "recovery/indexdb/DbFileOps.h"
#include "recovery/indexdb/FileStamp.h"
#include "recovery/indexdb/NewRowTally.h"
#include "recovery/indexdb/OldMinuteReserves.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
class CProbedValues;
struct SnapshotFailure;
}  // namespace idxdb

class CRcvDataBaseManager {
 public:
  // Result of GetIdxAndInsert when it saw a cancel.
  static constexpr int kMergeCancelled = 2;
  // Result of GetIdxAndInsert when the recordings could not be listed or
  // read, their old rows not read from the backup, or their rows not
  // committed.
  static constexpr int kMergeFailed = -1;
  // Result of GetCntReserveFromOldDB when the backup exists but could not be
  // read (the day must not go on without its old values).
  static constexpr int kBackupUnreadable = -5;

  CRcvDataBaseManager();
  virtual ~CRcvDataBaseManager() = default;
  CRcvDataBaseManager(const CRcvDataBaseManager&) = delete;
  CRcvDataBaseManager& operator=(const CRcvDataBaseManager&) = delete;

  // Runs one SQL text with retries; 0 or the last SQLite result.
  int SqlExec(sqlite3* db, const std::string& sql, int busy_timeout_ms, int attempts);

  // Building the new database.
  int InitializeDataBase(int day, const std::string& folder);
  int CreateTables();
  int CreateIdxTable();
  int CreateCntTable();
  int InsertCNTArray(const std::vector<_struct_cnt_info>& rows);
  int InsertIDXArray(const std::vector<_struct_idx_info>& rows);
  // InsertCNTArray's rows, ids, results and log lines with several rows a
  // statement (each statement run costs about as much as the row it writes).
  int InsertCNTArrayFast(const std::vector<_struct_cnt_info>& rows);

  // Merging with the old (backup) database.
  int GetCntReserveFromOldDB(std::vector<_struct_cnt_info>& rows);
  int GetIdxAndInsert(const std::vector<_struct_resolution_info>& resolutions,
                      const std::vector<_struct_recid_info>& sound_list);
  int GetRecIDArrayFromNewDB(std::vector<_struct_idx_info>& out);
  int GetIdxInfoFromNewDB(_struct_idx_info& record);
  int GetIdxInfoFromOldDB(_struct_idx_info& record);
  static bool IsHexString(const std::string& text);

  // The same results with one connection per database: the old rows that can
  // match are read once into memory. Any case they cannot answer exactly
  // (an unusual old schema, a read failure) goes through the functions above.
  int GetCntReserveFromOldDBFast(std::vector<_struct_cnt_info>& rows);
  int GetIdxAndInsertFast(const std::vector<_struct_resolution_info>& resolutions,
                          const std::vector<_struct_recid_info>& sound_list);

  // Ending a day. 0, or -1 when a file operation failed (logged): a failed
  // FinalizeDataBase installed nothing, a failed CancelDataBase restored
  // nothing, and every file that could restore the day is still there.
  int FinalizeDataBase();
  int CancelDataBase();
  int DeleteDataBaseAll();

  // Test seams; the product never calls them.
  void SetFileOpsForTesting(idxdb::CDbFileOps* ops);
  // Maps the busy time-out a caller asks for to the one actually set.
  void SetBusyTimeoutForTesting(std::function<int(int requested_ms)> map);
  // Sees every log line (label kind and formatted text) of this manager.
  void SetLogObserverForTesting(std::function<void(int kind, const std::string& text)> observer);
  // Which way the fast carry-over and merge went, counted since construction.
  struct FastPathCounts {
    int oldMinuteReads = 0;      // whole reads of the backup's cnt_tb into memory
    int totalsFromTally = 0;     // merges that took the totals kept while inserting
    int totalsFromScan = 0;      // merges that summed the new cnt_tb in one read
    int mergesPerRecording = 0;  // fast merges that went recording by recording
  };
  const FastPathCounts& FastPathCountsForTesting() const { return m_fastPathCounts; }

  // Merge progress in percent; written by the worker, read by the dialog.
  std::atomic<int> m_nProgress;
  std::string m_strDBPath;
  std::string m_strNewDBPath;
  std::string m_strBakDBPath;
  // The run state (RunState.h), shared with the dialog.
  std::atomic<int32_t> m_nRunState;
  bool m_bIdxTableCreated;
  bool m_bCntTableCreated;
  CRecoverLog m_log;
  int m_nDate;

 protected:
  // The merge's cancel check, read afresh each time.
  virtual bool IsCancelRequested() const;

 private:
  int CreateTable(const char* createSql, int okCode, const char* okText);
  // The busy time-out to set for one a caller asks for (see the test seam).
  int BusyTimeout(int requestedMs) const;
  // The backup of the current database as SQLite reads it committed; 0 also
  // when there is no current database. Non-zero (logged) when the current
  // database exists but could not be backed up: the day must then not be
  // rebuilt.
  int TakeBackup();
  int BackupUnreadableDataBase(const idxdb::SnapshotFailure& failure);
  int BackupFailed(int result, const char* step);
  // Notes that the backup holds the current database as it is now.
  void BackupTaken();
  // The current database is still the file that was backed up.
  bool IsCurrentAsBackedUp();
  // Deletes a new database that an earlier run left, and its journal files;
  // -1 when a journal file stays (the fresh database would meet it).
  int DropLeftoverNewDataBase();
  // Removes SQLite's journal files of the database at `dbPath`; false with
  // the path that could not be removed.
  bool RemoveJournalFiles(const std::string& dbPath, std::string& failedPath);
  // Removes a day file and its journal files.
  bool RemoveDayFile(const std::string& path, std::string& failedPath);
  // Removes the backup and the new database once the day holds what an
  // ending installed or kept.
  void RemoveWorkFiles(const char* operation);
  // Logs a failed step of ending a day; gives -1.
  int SwapFailed(const char* operation, const char* step, const std::string& path);
  // Rows per statement of the fast insertions: past a few dozen the
  // statement's own cost no longer shows.
  static constexpr int kRowsPerStatementFast = 32;
  // The rows of one table to insert: `bind` binds row `i` from parameter
  // `first` on.
  struct RowInsertion {
    const char* table;
    const char* columns;
    int columnCount;
    int rowsPerStatement;
    std::function<void(idxdb::SqliteStatement& stmt, int first, size_t i)> bind;
  };
  int InsertCntRows(const std::vector<_struct_cnt_info>& rows, int rowsPerStatement);
  int InsertIdxRows(const std::vector<_struct_idx_info>& rows, int rowsPerStatement);
  // A recording's old row as a merge looked it up.
  struct OldRowLookup {
    int result = -1;                        // 0 when `row` is the old row
    const _struct_idx_info* row = nullptr;  // valid until the next lookup
    bool unreadable = false;                // the backup exists but could not be read
  };
  // What differs between the two merges: where the recordings, their totals
  // and their old rows come from.
  enum class TotalsRead { Taken, LeftOut, Failed };
  struct MergeSource {
    size_t count = 0;
    // Sets recording `i`'s keys and totals in `record`; a recording left
    // out or a failure of the merge is logged.
    std::function<TotalsRead(size_t i, _struct_idx_info& record)> totals;
    std::function<OldRowLookup(const _struct_idx_info& record)> oldRow;
  };
  // The step both merges take for each recording (build the record, the
  // cancel checks before its totals and before its old row, complete it,
  // progress), then the insertion of the rows: 0, kMergeCancelled or
  // kMergeFailed.
  int MergeRecordings(const MergeSource& source, const idxdb::CProbedValues& probed, int rowsPerStatement);
  // The merge's insertion of the recording rows: 0, or kMergeFailed when
  // rows were not committed.
  int InsertMergedRows(const std::vector<_struct_idx_info>& rows, int rowsPerStatement);
  // GetIdxInfoFromNewDB; `recordingAtFault` tells a failure that comes from
  // the recording's own minute rows from one of the database.
  int ReadNewTotals(_struct_idx_info& record, bool& recordingAtFault);
  // GetIdxInfoFromOldDB for `record`'s recording into `old`; `unreadable`
  // when the backup exists but could not be read.
  int ReadOldRow(const _struct_idx_info& record, _struct_idx_info& old, bool& unreadable);
  // ReadOldRow as a merge's lookup, the row read into `old`.
  OldRowLookup LookUpOldRow(const _struct_idx_info& record, _struct_idx_info& old);
  // Whether a failed read of the backup (its SQLite result) was a passing
  // failure of a backup that exists, rather than no or no usable backup.
  bool IsBackupUnreadable(int sqliteResult) const;
  // Writes rowCount rows in one transaction, `rowsPerStatement` rows a
  // statement (the rest one by one). 0 when the transaction committed; -1
  // when the new database cannot be opened or the one-row statement not
  // prepared; else the SQLite result of the BEGIN, row or COMMIT that failed
  // (nothing of the call is then committed). Rows refused for their own
  // content are skipped and logged; `clean` tells whether none was.
  int InsertRowsInTransaction(const RowInsertion& insertion, size_t rowCount, bool& clean);
  // One statement's rows: SQLITE_DONE, or the failure (nothing written).
  int InsertBatch(idxdb::SqliteStatement& batch, const RowInsertion& insertion, size_t first);
  // Rows begin..end, a statement each, each failure logged; sets `skipped`
  // for a row refused for its content. SQLITE_OK, or the first other failure
  // (the rows after it are not tried).
  int InsertEachRow(idxdb::SqliteStatement& stmt, const RowInsertion& insertion, size_t begin, size_t end,
                    bool& skipped);
  // Rolls back what is left of a failed insertion, closes, logs the rows
  // lost and gives `result`.
  int EndFailedInsertion(idxdb::SqliteConnection& db, idxdb::SqliteStatement& stmt,
                         const RowInsertion& insertion, size_t rowCount, int result);
  int NotCommitted(const RowInsertion& insertion, size_t rowCount, int result);
  int OpenNewDataBase(idxdb::SqliteConnection& db);
  void CloseLogged(idxdb::SqliteConnection& db);
  void FinalizeLogged(idxdb::SqliteStatement& stmt);
  // Fills `record` (totals already read) from the old row; true when the
  // recording cannot be confirmed.
  static bool TakeOverOldValues(const _struct_idx_info& old, _struct_idx_info& record);
  static void TakeOverProbedValues(const idxdb::CProbedValues& probed, _struct_idx_info& record);
  // Fills a recording from its old row or, without one, from the probed
  // values, and marks it unconfirmed where the old row cannot vouch for it.
  void CompleteRecording(const OldRowLookup& old, const idxdb::CProbedValues& probed,
                         _struct_idx_info& record);
  void Log(int line, int kind, const char* format, ...) RB_PRINTF_FORMAT(4, 5);

  // The backup's old minute rows, read once per day by the fast carry-over
  // and read again only when the backup file changes.
  struct OldReserveCache {
    bool read = false;    // `stamp` and `usable` describe the backup
    bool usable = false;  // the rows are in `table`; else the lookups go per row
    std::string path;
    idxdb::FileStamp stamp;
    idxdb::COldMinuteReserves table;
  };
  // Keeps m_newRows in step with an InsertCNTArray call.
  void TallyInsertedRows(const std::vector<_struct_cnt_info>& rows, bool clean);
  // The merge's totals from m_newRows, when the new database is provably
  // the one it describes.
  bool TotalsFromTally(std::vector<idxdb::RecordingTotals>& out);
  // Makes m_oldReserves describe the backup as it is now.
  void RefreshOldReserves();
  void ForgetOldReserves();

  idxdb::CDbFileOps* m_pFileOps;
  // The backup file holds this initialisation's backup of the current
  // database, which CancelDataBase may put back.
  bool m_bBackupTaken = false;
  idxdb::FileStamp m_backedUpStamp;  // of the current database once backed up
  OldReserveCache m_oldReserves;
  idxdb::CNewRowTally m_newRows;
  FastPathCounts m_fastPathCounts;
  std::function<int(int)> m_fnBusyTimeout;
  std::function<void(int, const std::string&)> m_fnLogObserver;
};
