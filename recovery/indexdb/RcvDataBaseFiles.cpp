// The day's database files: taking the backup, and ending a day by swapping
// in the new database, restoring the backup, or removing all.
//
// A day database may have SQLite's journal files beside it ("-journal",
// "-wal", "-shm"). SQLite pairs them with whatever file carries the name,
// so one left beside a database put there by a rename or a copy would be
// rolled back (or replayed) into that file and break it. The backup is
// therefore taken through SQLite, which settles the current database: a hot
// journal of a crashed writer is rolled back and a WAL file folded in as it
// is read. From then on the journal files beside the current database hold
// nothing the backup lacks, so every ending removes them before it puts
// another file under the current database's name. They go first: a stop
// between their removal and the rename leaves the settled old database,
// whole, with the backup and the new database beside it.
#include "recovery/indexdb/DbSnapshot.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"

namespace {

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// A writer still holding the day's database is waited for this long.
constexpr int kBackupBusyTimeoutMs = 10000;

}  // namespace

bool CRcvDataBaseManager::RemoveJournalFiles(const std::string& dbPath, std::string& failedPath) {
  for (const char* suffix : kJournalSuffixes) {
    const std::string path = dbPath + suffix;
    if (m_pFileOps->IsPresent(path) && !m_pFileOps->Remove(path)) {
      failedPath = path;
      return false;
    }
  }
  return true;
}

bool CRcvDataBaseManager::RemoveDayFile(const std::string& path, std::string& failedPath) {
  // The journal files go first: one left alone would meet the next database
  // of that name.
  if (RemoveJournalFiles(path, failedPath) && m_pFileOps->Remove(path)) return true;
  if (failedPath.empty()) failedPath = path;
  return false;
}

int CRcvDataBaseManager::TakeBackup() {
  m_bBackupTaken = false;
  if (!m_pFileOps->IsPresent(m_strDBPath)) {
    // The day has no database yet: nothing to keep, and the day goes on.
    DB_LOG(kLogErr, "{3012} DBfile copy error. [backupFile:%s]", m_strBakDBPath.c_str());
    return 0;
  }
  std::string temporary;
  if (!m_pFileOps->CreateTemporaryBeside(m_strBakDBPath, m_strDBPath, temporary))
    return BackupFailed(-1, "temporary file");
  idxdb::SnapshotFailure failure;
  int rc = idxdb::SnapshotDatabase(m_strDBPath, temporary, BusyTimeout(kBackupBusyTimeoutMs), failure);
  if (rc != SQLITE_OK) {
    m_pFileOps->Remove(temporary);
    if (idxdb::IsUnreadableDatabase(rc)) return BackupUnreadableDataBase(failure);
    return BackupFailed(rc, failure.step);
  }
  // Journal files of an earlier backup must not meet the new one.
  std::string failedPath;
  if (!RemoveJournalFiles(m_strBakDBPath, failedPath)) {
    m_pFileOps->Remove(temporary);
    return BackupFailed(-1, "delete");
  }
  if (!m_pFileOps->InstallTemporary(temporary, m_strBakDBPath)) return BackupFailed(-1, "rename");
  BackupTaken();
  return 0;
}

void CRcvDataBaseManager::BackupTaken() {
  m_bBackupTaken = true;
  m_backedUpStamp = idxdb::FileStamp::Of(m_strDBPath);
}

bool CRcvDataBaseManager::IsCurrentAsBackedUp() {
  return m_pFileOps->IsPresent(m_strDBPath) && idxdb::FileStamp::Of(m_strDBPath) == m_backedUpStamp;
}

int CRcvDataBaseManager::BackupUnreadableDataBase(const idxdb::SnapshotFailure& failure) {
  // SQLite cannot read the file as a database, so it carries nothing over
  // and is what the rebuild replaces. Its bytes are kept as they are, so
  // that cancelling the day puts them back.
  DB_LOG(kLogInf, "{1120}BackupDataBase() not readable as a database, copied as it is [err:%d][date:%d]",
         failure.result, m_nDate);
  std::string failedPath;
  if (!RemoveJournalFiles(m_strBakDBPath, failedPath)) return BackupFailed(-1, "delete");
  if (!m_pFileOps->ReplaceWithCopy(m_strDBPath, m_strBakDBPath)) return BackupFailed(-1, "copy");
  BackupTaken();
  return 0;
}

int CRcvDataBaseManager::BackupFailed(int result, const char* step) {
  DB_LOG(kLogErr, "{3012} DBfile copy error. [backupFile:%s]", m_strBakDBPath.c_str());
  DB_LOG(kLogErr, "{3120}BackupDataBase() [err:%d][step:%s][date:%d]", result, step, m_nDate);
  return result;
}

int CRcvDataBaseManager::DropLeftoverNewDataBase() {
  // A leftover new database counts as deleted only when there was one to delete.
  if (!m_pFileOps->Exists(m_strNewDBPath) || !m_pFileOps->Remove(m_strNewDBPath))
    DB_LOG(kLogErr, "{3013} DBfile delete error. [TmpFile:%s]", m_strNewDBPath.c_str());
  // A journal of an earlier new database would be rolled into the fresh one.
  std::string failedPath;
  if (RemoveJournalFiles(m_strNewDBPath, failedPath)) return 0;
  DB_LOG(kLogErr, "{3013} DBfile delete error. [TmpFile:%s]", failedPath.c_str());
  return -1;
}

int CRcvDataBaseManager::FinalizeDataBase() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  int result = 0;
  std::string failedPath;
  if (!m_pFileOps->IsPresent(m_strNewDBPath)) {
    // The merge found nothing and removed every file of the day: nothing
    // to install. A backup without a new database is no such day.
    if (m_pFileOps->IsPresent(m_strBakDBPath))
      result = SwapFailed("FinalizeDataBase", "missing", m_strNewDBPath);
  } else if (!RemoveJournalFiles(m_strDBPath, failedPath)) {
    result = SwapFailed("FinalizeDataBase", "delete", failedPath);
  } else if (!m_pFileOps->ReplaceWithCopy(m_strNewDBPath, m_strDBPath)) {
    // Every file stays, so the day can still be restored from its backup.
    result = SwapFailed("FinalizeDataBase", "copy", m_strDBPath);
  } else {
    RemoveWorkFiles("FinalizeDataBase");
  }
  DB_LOG(kLogInf, "{1104}FinalizeDataBase() [date:%d]", m_nDate);
  return result;
}

int CRcvDataBaseManager::CancelDataBase() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  int result = 0;
  std::string failedPath;
  if (!m_bBackupTaken) {
    // No backup of this initialisation: the day had no database, or its
    // database could not be backed up and so was never touched. A current
    // database stays as it is; only the unfinished new database goes.
    if (!RemoveDayFile(m_strNewDBPath, failedPath))
      result = SwapFailed("CancelDataBase", "delete", failedPath);
  } else if (IsCurrentAsBackedUp()) {  // NOLINT(bugprone-branch-clone)
    // The run never writes the current database, so it is normally still
    // the file that was backed up: it stays byte for byte. It ends as a
    // restored day does (the last branch), for its own reason.
    RemoveWorkFiles("CancelDataBase");
  } else if (!RemoveJournalFiles(m_strDBPath, failedPath)) {
    result = SwapFailed("CancelDataBase", "delete", failedPath);
  } else if (!m_pFileOps->ReplaceWithCopy(m_strBakDBPath, m_strDBPath)) {
    // Every file stays, so a later cancel can still restore the day.
    result = SwapFailed("CancelDataBase", "copy", m_strDBPath);
  } else {
    RemoveWorkFiles("CancelDataBase");
  }
  DB_LOG(kLogInf, "{1103}CancelDataBase() [date:%d]", m_nDate);
  return result;
}

void CRcvDataBaseManager::RemoveWorkFiles(const char* operation) {
  // The day holds what the operation meant it to hold; a file left over is
  // logged but does not undo the day (the next rebuild of the day replaces
  // or deletes it). The backup goes first: a new database left alone can be
  // installed again, a backup left alone only waits for the next rebuild.
  m_bBackupTaken = false;
  std::string failedPath;
  m_pFileOps->MakeWritable(m_strBakDBPath);
  if (!RemoveDayFile(m_strBakDBPath, failedPath) || !RemoveDayFile(m_strNewDBPath, failedPath))
    SwapFailed(operation, "delete", failedPath);
}

int CRcvDataBaseManager::DeleteDataBaseAll() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  m_bBackupTaken = false;
  int result = 0;
  std::string failedPath;
  if (!RemoveDayFile(m_strDBPath, failedPath)) result = SwapFailed("DeleteDataBaseAll", "delete", failedPath);
  failedPath.clear();
  if (!RemoveDayFile(m_strNewDBPath, failedPath))
    result = SwapFailed("DeleteDataBaseAll", "delete", failedPath);
  failedPath.clear();
  m_pFileOps->MakeWritable(m_strBakDBPath);
  if (!RemoveDayFile(m_strBakDBPath, failedPath))
    result = SwapFailed("DeleteDataBaseAll", "delete", failedPath);
  DB_LOG(kLogInf, "{1102}DeleteDataBaseAll() [date:%d]", m_nDate);
  return result;
}

int CRcvDataBaseManager::SwapFailed(const char* operation, const char* step, const std::string& path) {
  DB_LOG(kLogErr, "{3121}%s() [step:%s][path:%s][date:%d]", operation, step, path.c_str(), m_nDate);
  return -1;
}
