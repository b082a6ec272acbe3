// Ending a day: swap in the new database, restore the backup, or remove all.
// A copy that fails leaves every file in place, so the day keeps a database
// and the next run can still restore it.
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"

using idxdb::kLogInf;

int CRcvDataBaseManager::FinalizeDataBase() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  // With no new database (the merge found nothing and removed all files)
  // there is nothing to install and nothing is deleted.
  if (m_pFileOps->ReplaceWithCopy(m_strNewDBPath, m_strDBPath)) {
    m_pFileOps->MakeWritable(m_strBakDBPath);
    m_pFileOps->Remove(m_strBakDBPath);
    m_pFileOps->Remove(m_strNewDBPath);
  }
  DB_LOG(kLogInf, "{1104}FinalizeDataBase() [date:%d]", m_nDate);
  return 0;
}

int CRcvDataBaseManager::CancelDataBase() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  if (m_pFileOps->Exists(m_strBakDBPath)) {
    if (m_pFileOps->ReplaceWithCopy(m_strBakDBPath, m_strDBPath)) {
      m_pFileOps->Remove(m_strNewDBPath);
      m_pFileOps->MakeWritable(m_strBakDBPath);
      m_pFileOps->Remove(m_strBakDBPath);
    }
  } else {
    // No backup: the day had no database when it was initialised (or was
    // already restored). Only the unfinished new database goes; a current
    // database that exists is the only copy and stays.
    m_pFileOps->Remove(m_strNewDBPath);
  }
  DB_LOG(kLogInf, "{1103}CancelDataBase() [date:%d]", m_nDate);
  return 0;
}

int CRcvDataBaseManager::DeleteDataBaseAll() {
  ForgetOldReserves();
  m_newRows.Invalidate();
  m_pFileOps->Remove(m_strDBPath);
  m_pFileOps->Remove(m_strNewDBPath);
  m_pFileOps->MakeWritable(m_strBakDBPath);
  m_pFileOps->Remove(m_strBakDBPath);
  DB_LOG(kLogInf, "{1102}DeleteDataBaseAll() [date:%d]", m_nDate);
  return 0;
}
