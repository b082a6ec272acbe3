// The backup of a day's database as a crashed or still running writer
// leaves it: only committed rows are carried over, the installed database
// is whole, and no journal file of the old database meets the new one.
#include <sqlite3.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DayContentSupport.h"
#include "IndexDbTestSupport.h"
#include "recovery/indexdb/DbFileOps.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/support/FaultLoop.h"
#ifndef _WIN32
#include "tests/support/SmallDisk.h"
#endif

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;
using testsupport::FailEachOperation;
using testsupport::FaultShot;

// Enough recordings with long keywords that a writer's change to all of
// them outgrows a small page cache and is written to the file uncommitted.
constexpr int kRecordings = 300;

bool IsWhole(const std::string& path) {
  return QueryDatabase(path, "PRAGMA integrity_check;") == std::vector<SqlRow>{{"ok"}};
}

// Journal files of SQLite anywhere in the folder.
std::vector<std::string> JournalFiles(const TempFolder& folder) {
  std::vector<std::string> journals;
  for (const std::string& name : folder.Files())
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      if (name.ends_with(suffix)) journals.push_back(name);
  return journals;
}

class DayBackupTest : public OldDayTest {
 protected:
  void SetUp() override {
    OldDayTest::SetUp();
    WriteOldDay(kRecordings);
  }
};

// The recorder crashed with its change to every keyword and minute written
// into the database file: the hot journal holds what was committed.
TEST_F(DayBackupTest, HotJournalOfACrashedWriterIsRolledBackNotCarriedOver) {
  CrashWriter(DbPath(),
              "PRAGMA cache_size=1; BEGIN; UPDATE idx_tb SET keyword1='DEAD', keyword2='DEAD';"
              " UPDATE cnt_tb SET reserve01='lost';");
  ASSERT_TRUE(fs::exists(DbPath() + "-journal"));

  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  EXPECT_EQ(ContentOf(BakDbPath()), m_committed);
  EXPECT_EQ(RebuildInitialisedDay(manager), 0);

  EXPECT_TRUE(IsWhole(DbPath()));
  EXPECT_EQ(ContentOf(DbPath()), RebuiltFrom(m_oldIdx, m_oldCnt));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
}

// A WAL database: committed frames not yet in the file count, frames of a
// transaction that never committed do not.
TEST_F(DayBackupTest, WalDatabaseGivesItsCommittedFramesOnly) {
  CrashWriter(DbPath(),
              "PRAGMA journal_mode=WAL; UPDATE idx_tb SET keyword2='C0FFEE' WHERE idx_id <= 10;"
              " PRAGMA cache_size=1; BEGIN; UPDATE idx_tb SET keyword1='DEAD';"
              " UPDATE cnt_tb SET reserve01='lost';");
  ASSERT_GT(fs::file_size(DbPath() + "-wal"), 0u);
  std::vector<_struct_idx_info> committedIdx = m_oldIdx;
  for (int i = 0; i < 10; ++i) committedIdx[static_cast<size_t>(i)].keyword2 = "C0FFEE";

  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  EXPECT_EQ(QueryDatabase(BakDbPath(), "PRAGMA journal_mode;"), std::vector<SqlRow>{{"delete"}});
  EXPECT_TRUE(JournalFiles(folder).empty());
  EXPECT_EQ(RebuildInitialisedDay(manager), 0);

  EXPECT_TRUE(IsWhole(DbPath()));
  EXPECT_EQ(ContentOf(DbPath()), RebuiltFrom(committedIdx, m_oldCnt));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
}

// Another writer holds the day in an exclusive transaction with its pages
// in the file: the backup waits for it within a bound, then the day is
// left alone and fails; once the writer is gone the day is rebuilt from
// the committed rows.
TEST_F(DayBackupTest, WriterHoldingTheDayIsWaitedForThenTheDayIsLeftAlone) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(DbPath().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA cache_size=1; BEGIN EXCLUSIVE; UPDATE idx_tb SET keyword1='DEAD';"
                         " DELETE FROM cnt_tb;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::optional<std::string> held = Bytes(DbPath());
  std::vector<int> waits;
  manager.SetBusyTimeoutForTesting([&](int requested) {
    waits.push_back(requested);
    return 50;
  });

  EXPECT_EQ(manager.InitializeDataBase(kDay, folder.path()), SQLITE_BUSY);
  EXPECT_EQ(waits, std::vector<int>{10000});
  EXPECT_TRUE(log.Has(kErr, "{3012} DBfile copy error. [backupFile:" + BakDbPath() + "]"));
  EXPECT_TRUE(log.Has(kErr, "{3120}BackupDataBase() [err:5][step:read][date:20261216]"));
  // The run fails the day: nothing of the day was touched.
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(Bytes(DbPath()), held);
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"20261216.db", "20261216.db-journal"}));

  ASSERT_EQ(sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_close(writer), SQLITE_OK);
  EXPECT_EQ(ContentOf(DbPath()), m_committed);
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  EXPECT_EQ(RebuildInitialisedDay(manager), 0);
  EXPECT_TRUE(IsWhole(DbPath()));
  EXPECT_EQ(ContentOf(DbPath()), RebuiltFrom(m_oldIdx, m_oldCnt));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
}

// Journal files that belong to no database of ours any more must not meet
// the files that take their database's name.
TEST_F(DayBackupTest, StaleJournalFilesNeverMeetTheDatabasesThatTakeTheirNames) {
  const std::string stale = "a journal of some earlier database, not of these";
  for (const std::string& path : {BakDbPath() + "-journal", BakDbPath() + "-wal", NewDbPath() + "-journal"})
    std::ofstream(path) << stale;
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  EXPECT_TRUE(JournalFiles(folder).empty());

  std::ofstream(DbPath() + "-wal") << stale;
  std::ofstream(DbPath() + "-shm") << stale;
  EXPECT_EQ(RebuildInitialisedDay(manager), 0);
  EXPECT_TRUE(IsWhole(DbPath()));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
}

// A file SQLite cannot read as a database carries nothing over; its bytes
// are kept as the backup, so that cancelling the day puts them back.
TEST_F(DayBackupTest, FileThatIsNoDatabaseIsKeptAsItIs) {
  const std::string foreign(10000, 'x');
  std::ofstream(DbPath(), std::ios::trunc) << foreign;
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  EXPECT_TRUE(log.Has(
      kInf, "{1120}BackupDataBase() not readable as a database, copied as it is [err:26][date:20261216]"));
  EXPECT_EQ(Bytes(BakDbPath()), foreign);
  EXPECT_EQ(manager.CancelDataBase(), 0);
  EXPECT_EQ(Bytes(DbPath()), foreign);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216.db"});
}

// The steps of the backup fail one by one.
class FailingStepFileOps : public idxdb::CDbFileOps {
 public:
  std::string failing;
  bool CreateTemporaryBeside(const std::string& target, const std::string& modeOf,
                             std::string& temporary) override {
    return failing != "temporary" && CDbFileOps::CreateTemporaryBeside(target, modeOf, temporary);
  }
  bool InstallTemporary(const std::string& temporary, const std::string& target) override {
    if (failing != "install") return CDbFileOps::InstallTemporary(temporary, target);
    Remove(temporary);
    return false;
  }
  bool Remove(const std::string& path) override {
    return !(failing == "delete" && path.ends_with("-journal")) && CDbFileOps::Remove(path);
  }
};

TEST_F(DayBackupTest, DayWhoseBackupCannotBeTakenIsNotTouched) {
  const std::optional<std::string> before = Bytes(DbPath());
  const std::vector<std::string> withStaleJournal = {"20261216.db", "20261216_bak.db-journal"};
  const struct {
    const char* failing = nullptr;
    const char* step = nullptr;
    std::vector<std::string> filesAfter;
  } cases[] = {{"temporary", "temporary file", withStaleJournal},
               {"delete", "delete", withStaleJournal},
               {"install", "rename", {"20261216.db"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    std::ofstream(BakDbPath() + "-journal") << "journal of an earlier backup";
    FailingStepFileOps ops;
    ops.failing = c.failing;
    manager.SetFileOpsForTesting(&ops);
    log.lines.clear();
    EXPECT_EQ(manager.InitializeDataBase(kDay, folder.path()), -1);
    EXPECT_TRUE(log.Has(kErr, "{3012} DBfile copy error. [backupFile:" + BakDbPath() + "]"));
    EXPECT_TRUE(
        log.Has(kErr, std::string("{3120}BackupDataBase() [err:-1][step:") + c.step + "][date:20261216]"));
    EXPECT_EQ(manager.CancelDataBase(), 0);
    EXPECT_EQ(Bytes(DbPath()), before);
    EXPECT_EQ(folder.Files(), c.filesAfter);
  }
}

// The backup on a small disk with less and less room: it is whole, or the
// day fails with its database as it was and nothing of ours beside it.
TEST_F(DayBackupTest, BackupOnAFullDiskIsWholeOrLeavesTheDayAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "the small disk is a tmpfs in a private mount namespace (Linux only)";
#else
  if (!testsupport::EnterPrivateMounts()) GTEST_SKIP() << "no private mount namespace (needs CAP_SYS_ADMIN)";
  WriteOldDay(100);
  const std::string oldBytes = *Bytes(DbPath());
  const DayContent rebuilt = RebuiltFrom(m_oldIdx, m_oldCnt);
  const std::string disk = folder.path() + "/disk";
  fs::create_directories(disk);
  ASSERT_EQ(::mount("none", disk.c_str(), "tmpfs", 0, "size=1m"), 0);
  const std::string db = disk + "/20261216.db";
  int runs = 0, failedDays = 0, equal = 0, lost = 0;
  int backupFailed = 0;
  for (long long leave = 0; leave <= static_cast<long long>(oldBytes.size()) + (64 << 10); leave += 4 << 10) {
    SCOPED_TRACE("bytes left free: " + std::to_string(leave));
    for (const auto& entry : fs::directory_iterator(disk)) fs::remove(entry.path());
    std::ofstream(db, std::ios::binary) << oldBytes;
    ASSERT_TRUE(testsupport::FillDisk(disk, leave));

    CRcvDataBaseManager day;
    LogCapture dayLog;
    dayLog.Attach(day);
    const int rc = day.InitializeDataBase(kDay, disk);
    ++runs;
    if (rc == 0) {
      EXPECT_EQ(ContentOf(disk + "/20261216_bak.db"), m_committed);
    } else {
      ++failedDays;
      // The backup, or the new database after it, found no room.
      EXPECT_EQ(dayLog.Count("{3120}BackupDataBase()") + dayLog.Count("{3108}CreateIdxTable()") +
                    dayLog.Count("{3100}CreateCntTable()"),
                1);
      backupFailed += dayLog.Count("{3120}");
      EXPECT_EQ(day.CancelDataBase(), 0);
      EXPECT_EQ(Bytes(db), oldBytes);
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(disk))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"20261216.db", "filler"}));
    }

    fs::remove(disk + "/filler");
    CRcvDataBaseManager rerun;
    ASSERT_EQ(rerun.InitializeDataBase(kDay, disk), 0);
    EXPECT_EQ(RebuildInitialisedDay(rerun), 0);
    const bool same = ContentOf(db) == rebuilt;
    equal += same;
    lost += !same;
  }
  EXPECT_GT(backupFailed, 0);
  EXPECT_LT(failedDays, runs);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(::umount(disk.c_str()), 0);
  std::cout << "[full disk] backup: runs=" << runs << " failed days=" << failedDays << " (backup failed "
            << backupFailed << ") equal after rerun=" << equal << " lost=" << lost << '\n';
#endif
}

// Every file operation of a whole day fails in turn, once and from then on:
// the day is rebuilt, or left as it was and reported failed; a run without
// the fault then gives what an uninterrupted run gives.
TEST_F(DayBackupTest, EveryFailedFileOperationLeavesTheOldOrTheRebuiltDay) {
  WriteOldDay(12);
  const DayContent rebuilt = RebuiltFrom(m_oldIdx, m_oldCnt);
  const std::string oldBytes = *Bytes(DbPath());
  for (bool sticky : {false, true}) {
    int runs = 0, failedDays = 0, equal = 0, lost = 0;
    bool completed = false;
    const auto summary = FailEachOperation(
        [&] {
          if (!Bytes(DbPath()) || *Bytes(DbPath()) != oldBytes)
            std::ofstream(DbPath(), std::ios::binary | std::ios::trunc) << oldBytes;
          for (const std::string& path : {BakDbPath(), NewDbPath()}) fs::remove(path);
        },
        [&] {
          CRcvDataBaseManager day;
          completed = day.InitializeDataBase(kDay, folder.path()) == 0 && RebuildInitialisedDay(day) == 0;
          if (!completed) day.CancelDataBase();
        },
        [&](const FaultShot& shot) {
          ++runs;
          const DayContent now = ContentOf(DbPath());
          EXPECT_TRUE(IsWhole(DbPath()));
          EXPECT_EQ(now, completed ? rebuilt : m_committed);
          if (!completed) ++failedDays;
          if (!shot.sticky) {
            for (const std::string& name : folder.Files())
              EXPECT_NE(name[0], '.') << "temporary file " << name;
          }
          EXPECT_TRUE(JournalFiles(folder).empty());
          CRcvDataBaseManager rerun;
          ASSERT_EQ(rerun.InitializeDataBase(kDay, folder.path()), 0);
          EXPECT_EQ(RebuildInitialisedDay(rerun), 0);
          if (ContentOf(DbPath()) == rebuilt) {
            ++equal;
          } else {
            ++lost;
          }
        },
        testsupport::FaultLoopOptions{sticky});
    EXPECT_EQ(lost, 0);
    testsupport::PrintSummary(std::string("whole day") + (sticky ? ", sticky" : ""), summary);
    std::cout << "[faults] whole day" << (sticky ? ", sticky" : "") << ": runs=" << runs
              << " failed days=" << failedDays << " equal after rerun=" << equal << " lost=" << lost << '\n';
  }
}

}  // namespace
}  // namespace testsupport
