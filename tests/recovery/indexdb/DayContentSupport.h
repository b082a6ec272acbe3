#pragma once
// What a day database holds, the recorder's writer crashing in the middle
// of a transaction, and a day with the recorder's old database: for the
// tests of the day's backup.
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace testsupport {

// Every column of both tables, in key order.
struct DayContent {
  std::vector<idxdb::testing::SqlRow> idx;
  std::vector<idxdb::testing::SqlRow> cnt;
  bool operator==(const DayContent&) const = default;
};

inline DayContent ContentOf(const std::string& path) {
  return {idxdb::testing::QueryDatabase(path, "SELECT * FROM idx_tb ORDER BY idx_id;"),
          idxdb::testing::QueryDatabase(path, "SELECT * FROM cnt_tb ORDER BY cnt_id;")};
}

// What any SQLite client sees in the database: opened for writing first, so
// that SQLite may roll back a hot journal.
inline DayContent CommittedContentOf(const std::string& path) {
  EXPECT_EQ(idxdb::testing::ExecOnDatabase(path, "SELECT count(*) FROM sqlite_master;"), SQLITE_OK);
  return ContentOf(path);
}

#ifdef _WIN32
// A writer that runs `sql` on the database and dies without committing or
// closing, as a recorder that crashes mid-transaction. Without fork the
// writer works on a copy, and the copy's files as they are in the middle of
// the transaction are taken as the day's own, which is what a crash leaves.
inline void CrashWriter(const std::string& dbPath, const std::string& sql) {
  namespace fs = std::filesystem;
  const std::string work = dbPath + ".writer";
  fs::remove(FsPath(work));
  ASSERT_TRUE(fs::copy_file(FsPath(dbPath), FsPath(work)));
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(work.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // MinGW's copy_file refuses to overwrite (without inode numbers any two
  // files look like one to it), so a target is removed first.
  std::error_code error, ignored;
  fs::remove(FsPath(dbPath), ignored);
  fs::copy_file(FsPath(work), FsPath(dbPath), error);
  for (const char* suffix : {"-journal", "-wal"}) {
    if (!fs::exists(FsPath(work + suffix))) continue;
    fs::remove(FsPath(dbPath + suffix), ignored);
    if (!error) fs::copy_file(FsPath(work + suffix), FsPath(dbPath + suffix), error);
  }
  sqlite3_close(db);
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(FsPath(work + suffix), ignored);
  ASSERT_TRUE(ok) << "the writer failed: " << sql;
  ASSERT_FALSE(error) << error.message();
}
#else
// A writer in a child process that runs `sql` on the database and dies
// without committing or closing, as a recorder that crashes mid-transaction.
inline void CrashWriter(const std::string& dbPath, const std::string& sql) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: " << sql;
}
#endif

// A day folder whose current database the recorder wrote, with keywords
// and notes only it knows.
class OldDayTest : public DayFolderTest {
 protected:
  static std::string RecId(int i) { return "20261216_07" + std::to_string(1000 + i); }

  // The recorder's database of the day with `recordings` recordings, one
  // minute each, with keywords and notes.
  void WriteOldDay(int recordings) {
    m_oldIdx.clear();
    m_oldCnt.clear();
    m_minutes.clear();
    for (int i = 0; i < recordings; ++i) {
      _struct_idx_info row = idxdb::testing::MakeIdxRow(RecId(i), 1);
      row.keyword1 = std::string(160, "0123456789ABCDEF"[i % 16]);
      row.keyword2 = "B" + std::to_string(i);
      m_oldIdx.push_back(row);
      _struct_cnt_info minute = idxdb::testing::MakeCntRow(RecId(i), 1, 7, i % 60);
      m_minutes.push_back(minute);
      m_oldCnt.emplace_back(minute, "note " + std::to_string(i));
    }
    ASSERT_EQ(idxdb::testing::WriteDayDatabase(DbPath(), m_oldIdx, m_oldCnt), 0);
    m_committed = ContentOf(DbPath());
    ASSERT_EQ(m_committed.idx.size(), static_cast<size_t>(recordings));
  }

  // The rest of a day after a successful initialisation, as the run does
  // it; the result of FinalizeDataBase.
  int RebuildInitialisedDay(CRcvDataBaseManager& day) {
    std::vector<_struct_cnt_info> rows = m_minutes;
    for (_struct_cnt_info& row : rows) row.reserve01.clear();
    day.GetCntReserveFromOldDB(rows);
    EXPECT_EQ(day.InsertCNTArray(rows), 0);
    EXPECT_EQ(day.GetIdxAndInsert({}, {}), 0);
    return day.FinalizeDataBase();
  }

  // What an uninterrupted rebuild of the committed old day gives.
  DayContent RebuiltFrom(const std::vector<_struct_idx_info>& oldIdx,
                         const std::vector<idxdb::testing::OldCntRow>& oldCnt) {
    TempFolder other;
    const std::string path = other.path() + "/20261216.db";
    EXPECT_EQ(idxdb::testing::WriteDayDatabase(path, oldIdx, oldCnt), 0);
    CRcvDataBaseManager day;
    EXPECT_EQ(day.InitializeDataBase(kDay, other.path()), 0);
    EXPECT_EQ(RebuildInitialisedDay(day), 0);
    return ContentOf(path);
  }

  std::vector<_struct_idx_info> m_oldIdx;
  std::vector<idxdb::testing::OldCntRow> m_oldCnt;
  std::vector<_struct_cnt_info> m_minutes;
  DayContent m_committed;
};

}  // namespace testsupport
