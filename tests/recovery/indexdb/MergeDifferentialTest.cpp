// The one-connection merge and reserve01 carry-over against the functions
// they stand in for: on the same day and the same old database (ordinary,
// odd or damaged) both give the same databases, files, results, progress
// and log lines, and neither writes to the backup.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/SqliteHandles.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "recovery/indexdb/testing/SqliteFaultVfs.h"

namespace testsupport {
namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::OldCntRow;
using idxdb::testing::QueryDatabase;
using idxdb::testing::ScopedSqliteFaults;
using idxdb::testing::SqliteFaultPlan;
using idxdb::testing::SqliteOp;
using idxdb::testing::SqliteOps;
using idxdb::testing::SqlRow;
using idxdb::testing::WriteDayDatabase;

constexpr int kDay = 20261216;

// A connection that holds a write lock on a database between two events.
std::shared_ptr<idxdb::SqliteConnection> g_lockHolder;
// SQLite's file operations failing between two events.
std::unique_ptr<ScopedSqliteFaults> g_sqliteFaults;

// Every write of the new database fails from the first on, as on a disk
// that broke or filled up.
SqliteFaultPlan NewDatabaseWritesFail() {
  SqliteFaultPlan plan;
  plan.failAt = 1;
  plan.sticky = true;
  plan.kinds = SqliteOps({SqliteOp::Write});
  plan.files = idxdb::testing::PathsContaining("_new.db");
  return plan;
}

// What the run hands the database for one day, and the recorder's old rows.
struct DayInput {
  std::vector<std::vector<_struct_cnt_info>> cameras;  // minute rows per camera
  std::vector<_struct_idx_info> oldIdx;
  std::vector<OldCntRow> oldCnt;
  std::vector<_struct_resolution_info> resolutions;
  std::vector<_struct_recid_info> sounds;
};

// Recordings of a few minutes on three cameras; the old database knows most
// of them, some twice, some with values out of range or other totals, and
// holds minute rows with and without reserve01, some repeated.
// `moreRecordings` adds that many ordinary recording ids to each camera's
// six, enough for the rows to fill several insert statements.
DayInput MakeDay(unsigned seed, int moreRecordings = 0) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> ids = {"20261216_070000", "20261216_071500", "20261216_08'00;00",
                                  "20261216_0900ab", "20261216_093000", "20261216_100000"};
  for (int i = 0; i < moreRecordings; ++i) ids.push_back("20261216_1" + std::to_string(10000 + i * 7));
  DayInput day;
  for (int camera = 0; camera < 3; ++camera) {
    std::vector<_struct_cnt_info> rows;
    for (size_t r = 0; r < ids.size(); ++r) {
      if (pick(4) == 0) continue;
      const int hour = (7 + static_cast<int>(r)) % 24, minutes = 1 + pick(4);
      for (int m = 0; m < minutes; ++m) {
        _struct_cnt_info row = MakeCntRow(ids[r], camera, hour, m);
        row.size += pick(1000);
        row.reserve01 = pick(3) == 0 ? "own" : "";
        rows.push_back(row);
        for (int copies = pick(3); copies > 0; --copies) {
          std::optional<std::string> reserve;
          if (pick(3) != 0) reserve = "R" + std::to_string(pick(100));
          _struct_cnt_info oldRow = row;
          oldRow.cam_id = pick(8) == 0 ? camera + 1 : camera;
          day.oldCnt.emplace_back(oldRow, reserve);
        }
      }
      if (pick(3) == 0) day.sounds.push_back({ids[r], camera});
      if (pick(3) == 0) day.resolutions.push_back({ids[r], camera, pick(70)});
      for (int copies = pick(3); copies > 0; --copies) {
        _struct_idx_info old = MakeIdxRow(ids[r], camera);
        old.start_time = rows[rows.size() - static_cast<size_t>(minutes)].start_time;
        old.end_time = rows.back().end_time;
        old.img_total = 60 * minutes;
        for (int m = 0; m < minutes; ++m) old.rec_size += rows[rows.size() - 1 - static_cast<size_t>(m)].size;
        if (pick(4) == 0) old.end_time += 1;
        old.format = pick(4);
        old.quality = std::vector<int>{0, 1, 2, 5, 10, 19}[static_cast<size_t>(pick(6))];
        old.interval = std::vector<int>{0, 400, 1000, 3600000}[static_cast<size_t>(pick(4))];
        old.rec_mode = 1 << pick(8);
        old.rec_trigger = 1 << pick(12);
        old.sound = pick(3) - (pick(5) == 0 ? 1 : 0);
        old.resolution = pick(75);
        old.keyword1 =
            std::vector<std::string>{"", "0A", "0a", std::string(161, 'F')}[static_cast<size_t>(pick(4))];
        old.keyword2 = pick(2) == 0 ? "FF" : "";
        old.active_flg = pick(5) == 0 ? 0x21 : 0x01;
        day.oldIdx.push_back(old);
      }
    }
    if (!rows.empty()) day.cameras.push_back(rows);
  }
  return day;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every row of every table of a database, as texts.
std::map<std::string, std::vector<SqlRow>> Dump(const std::string& path) {
  std::map<std::string, std::vector<SqlRow>> tables;
  for (const SqlRow& name : QueryDatabase(path, "SELECT name FROM sqlite_master WHERE type='table';"))
    if (name[0]) tables[*name[0]] = QueryDatabase(path, "SELECT *,typeof(rec_id) FROM \"" + *name[0] + "\";");
  return tables;
}

// Copies every row of `table` between databases of different text
// encodings (which cannot be attached to each other).
void CopyRows(const std::string& from, const std::string& to, const std::string& table) {
  idxdb::SqliteConnection target;
  ASSERT_EQ(target.OpenReadWrite(to), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(target.get(), "BEGIN;", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const SqlRow& row : QueryDatabase(from, "SELECT * FROM " + table + ";")) {
    std::string placeholders;
    for (size_t i = 0; i < row.size(); ++i) placeholders += i == 0 ? "?" : ",?";
    idxdb::SqliteStatement insert;
    ASSERT_EQ(insert.Prepare(target.get(), "INSERT INTO " + table + " VALUES (" + placeholders + ");"),
              SQLITE_OK);
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i]) insert.BindText(static_cast<int>(i) + 1, *row[i]);
      else insert.BindNull(static_cast<int>(i) + 1);
    }
    ASSERT_EQ(insert.Step(), SQLITE_DONE);
  }
  ASSERT_EQ(sqlite3_exec(target.get(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Everything one way of building a day leaves behind.
struct DayOutcome {
  std::vector<int> reserveResults;
  int mergeResult = 0;
  int progress = 0;
  std::vector<std::string> files;
  std::map<std::string, std::vector<SqlRow>> newDb, db;
  std::string backupBytes;
  bool backupUnchanged = false;
  std::vector<std::string> log;
  CRcvDataBaseManager::FastPathCounts counts;
};

// Changes made while a day is built: between the carry-over and the
// insertion of camera i, after camera i, and before the merge.
struct DayEvents {
  std::function<void(CRcvDataBaseManager&, size_t camera)> beforeInsert;
  std::function<void(CRcvDataBaseManager&, size_t camera)> afterCamera;
  std::function<void(CRcvDataBaseManager&)> beforeMerge;
};

// Prepares the current database (a day input, then `damage`) in a folder of
// its own, builds the day one way and records what came of it.
// `mergeFaults`, when given, makes SQLite fail as planned during the merge.
DayOutcome BuildDay(const DayInput& input, const std::function<void(const std::string& dbPath)>& damage,
                    bool fast, int cancelAtCheck = 0, const DayEvents& events = {},
                    const std::optional<SqliteFaultPlan>& mergeFaults = {}) {
  TempFolder folder;
  const std::string dbPath = folder.path() + "/20261216.db";
  if (damage) damage(dbPath);
  ObservedManager manager;
  EXPECT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  const std::string backupBefore = ReadBytes(manager.m_strBakDBPath);
  int checks = 0;
  manager.onCancelCheck = [&] { return ++checks == cancelAtCheck; };
  DayOutcome out;
  manager.SetLogObserverForTesting(
      [&](int kind, const std::string& text) { out.log.push_back(std::to_string(kind) + text); });
  for (size_t camera = 0; camera < input.cameras.size(); ++camera) {
    std::vector<_struct_cnt_info> rows = input.cameras[camera];
    out.reserveResults.push_back(fast ? manager.GetCntReserveFromOldDBFast(rows)
                                      : manager.GetCntReserveFromOldDB(rows));
    if (events.beforeInsert) events.beforeInsert(manager, camera);
    if (fast) manager.InsertCNTArrayFast(rows);
    else manager.InsertCNTArray(rows);
    if (events.afterCamera) events.afterCamera(manager, camera);
  }
  if (events.beforeMerge) events.beforeMerge(manager);
  {
    std::optional<ScopedSqliteFaults> faults;
    if (mergeFaults) faults.emplace(*mergeFaults);
    out.mergeResult = fast ? manager.GetIdxAndInsertFast(input.resolutions, input.sounds)
                           : manager.GetIdxAndInsert(input.resolutions, input.sounds);
  }
  out.progress = manager.m_nProgress;
  out.counts = manager.FastPathCountsForTesting();
  out.files = folder.Files();
  out.newDb = Dump(manager.m_strNewDBPath);
  out.db = Dump(dbPath);
  out.backupBytes = ReadBytes(manager.m_strBakDBPath);
  // Only deleting the day's files (an empty day) may take the backup away.
  out.backupUnchanged = out.backupBytes == backupBefore || !std::filesystem::exists(manager.m_strBakDBPath);
  return out;
}

// Returns what the fast way did, for checks of the way it went.
CRcvDataBaseManager::FastPathCounts ExpectSameOutcome(
    const DayInput& input, const std::function<void(const std::string&)>& damage, int cancelAtCheck = 0,
    const DayEvents& events = {}, const std::optional<SqliteFaultPlan>& mergeFaults = {}) {
  const DayOutcome plain = BuildDay(input, damage, false, cancelAtCheck, events, mergeFaults);
  const DayOutcome fast = BuildDay(input, damage, true, cancelAtCheck, events, mergeFaults);
  EXPECT_EQ(fast.reserveResults, plain.reserveResults);
  EXPECT_EQ(fast.mergeResult, plain.mergeResult);
  EXPECT_EQ(fast.progress, plain.progress);
  EXPECT_EQ(fast.files, plain.files);
  EXPECT_EQ(fast.newDb, plain.newDb);
  EXPECT_EQ(fast.db, plain.db);
  EXPECT_EQ(fast.backupBytes, plain.backupBytes);
  EXPECT_EQ(fast.backupUnchanged, plain.backupUnchanged);  // unchanged unless a test event changed it
  EXPECT_EQ(fast.log, plain.log);
  return fast.counts;
}

// The old database as the recorder left it, then changed by `sql`.
std::function<void(const std::string&)> OldDbThen(const DayInput& input, const std::string& sql) {
  return [&input, sql](const std::string& path) {
    ASSERT_EQ(WriteDayDatabase(path, input.oldIdx, input.oldCnt), 0);
    if (!sql.empty()) {
      ASSERT_EQ(ExecOnDatabase(path, sql), 0) << sql;
    }
  };
}

TEST(MergeDifferentialTest, GeneratedDaysGiveTheSameDatabases) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    DayInput input = MakeDay(seed);
    // An ordinary day goes the fast way all through: one read of the old
    // minute rows, the totals from what was inserted.
    const auto counts = ExpectSameOutcome(input, OldDbThen(input, ""));
    EXPECT_EQ(counts.oldMinuteReads, 1);
    EXPECT_EQ(counts.totalsFromTally, 1);
    // The recorder writes the minute rows of all cameras as the minutes
    // pass: the old rows of one recording lie scattered and out of order,
    // and the first value of a key is the first in the table, not in time.
    std::shuffle(input.oldCnt.begin(), input.oldCnt.end(), std::mt19937(seed));
    std::shuffle(input.oldIdx.begin(), input.oldIdx.end(), std::mt19937(seed));
    ExpectSameOutcome(input, OldDbThen(input, ""));
  }
}

// Days of a few hundred recordings: rows enough for several statements of
// the fast insertions, and old recording rows in key order (as the recorder
// writes them), camera by camera and shuffled.
TEST(MergeDifferentialTest, LongDaysGiveTheSameDatabases) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    DayInput input = MakeDay(seed, 70);
    const auto counts = ExpectSameOutcome(input, OldDbThen(input, ""));
    EXPECT_EQ(counts.totalsFromTally, 1);
    std::stable_sort(input.oldIdx.begin(), input.oldIdx.end(),
                     [](const _struct_idx_info& a, const _struct_idx_info& b) {
                       return std::make_pair(a.rec_id, a.cam_id) < std::make_pair(b.rec_id, b.cam_id);
                     });
    ExpectSameOutcome(input, OldDbThen(input, ""));
    std::shuffle(input.oldIdx.begin(), input.oldIdx.end(), std::mt19937(seed));
    ExpectSameOutcome(input, OldDbThen(input, ""));
  }
}

// Old databases whose rows or tables a lookup by key treats in its own way.
TEST(MergeDifferentialTest, OddOldDatabasesGiveTheSameDatabases) {
  const DayInput input = MakeDay(7);
  // A change may be several statements, written as adjacent literals.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const std::vector<std::string> changes = {
      // values of other types in the key columns
      "UPDATE idx_tb SET rec_id=CAST(rec_id AS BLOB) WHERE idx_id%3=0;"
      "UPDATE cnt_tb SET rec_id=CAST(rec_id AS BLOB) WHERE cnt_id%3=0;",
      "UPDATE idx_tb SET cam_id=cam_id+4294967296 WHERE idx_id%2=0;"
      "UPDATE cnt_tb SET cam_id=cam_id+4294967296, hour=hour-4294967296 WHERE cnt_id%2=0;",
      "UPDATE idx_tb SET cam_id=cam_id||'x' WHERE idx_id%2=1; UPDATE idx_tb SET cam_id=cam_id+0.5 WHERE idx_id%3=0;"
      "UPDATE cnt_tb SET minute=minute||'x' WHERE cnt_id%2=1; UPDATE cnt_tb SET hour=NULL WHERE cnt_id%5=0;",
      "UPDATE idx_tb SET rec_id=NULL, keyword1=NULL WHERE idx_id%4=0; UPDATE cnt_tb SET reserve01=x'41' WHERE cnt_id%4=0;",
      // texts with a zero byte or bytes that are not UTF-8, read without the copy that adds a terminator
      "UPDATE idx_tb SET keyword1=CAST(x'300041' AS TEXT), keyword2=CAST(x'46ff' AS TEXT) WHERE idx_id%2=0;"
      "UPDATE cnt_tb SET reserve01=CAST(x'5200ff' AS TEXT) WHERE cnt_id%3=0; UPDATE cnt_tb SET reserve01=x'' WHERE cnt_id%5=0;",
      // a database of the recorder in WAL mode
      "PRAGMA journal_mode=WAL;",
      // indexes that change the row order of a lookup, a case-blind key, other tables
      "CREATE INDEX old_order ON idx_tb(rec_id, cam_id, end_time DESC);"
      "CREATE INDEX old_cnt_order ON cnt_tb(rec_id, cam_id, hour, minute, reserve01 DESC);",
      "CREATE TABLE x AS SELECT * FROM idx_tb; DROP TABLE idx_tb;"
      "CREATE TABLE idx_tb (idx_id INTEGER PRIMARY KEY, rec_id TEXT COLLATE NOCASE, active_flg, cam_id, format, date,"
      " start_time, end_time, rec_trigger, rec_mode, keyword1, keyword2, rec_size, sound, resolution, quality,"
      " img_total, interval); INSERT INTO idx_tb SELECT idx_id, rec_id, active_flg, cam_id, format, date,"
      " start_time, end_time, rec_trigger, rec_mode, keyword1, keyword2, rec_size, sound, resolution, quality,"
      " img_total, interval FROM x; UPDATE idx_tb SET rec_id=upper(rec_id);",
      "DROP TABLE idx_tb;",
      "DROP TABLE cnt_tb;",
      "DROP TABLE idx_tb; CREATE VIEW idx_tb AS SELECT 1 AS rec_id;",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  for (const std::string& sql : changes) {
    SCOPED_TRACE(sql);
    ExpectSameOutcome(input, OldDbThen(input, sql));
  }
}

TEST(MergeDifferentialTest, MissingDamagedAndForeignOldDatabasesGiveTheSameDatabases) {
  DayInput input = MakeDay(3);
  // Enough rows that damage in the middle of the file hits table pages.
  for (int i = 0; i < 400; ++i) input.oldCnt.emplace_back(MakeCntRow("20261216_235900", 9, 23, i % 60));
  const std::map<std::string, std::function<void(const std::string&)>> cases = {
      {"no current database", nullptr},
      {"not a database", [](const std::string& path) { std::ofstream(path) << "not a database"; }},
      {"empty file", [](const std::string& path) { std::ofstream{path}; }},
      {"damaged pages",
       [&input](const std::string& path) {
         ASSERT_EQ(WriteDayDatabase(path, input.oldIdx, input.oldCnt), 0);
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         const auto size = std::filesystem::file_size(path);
         for (auto at = size / 3; at < size; at += 4096) {
           file.seekp(static_cast<std::streamoff>(at));
           file << std::string(64, '\x7f');
         }
       }},
      {"UTF-16 database",
       [&input](const std::string& path) {
         const std::string utf8 = path + ".utf8";
         ASSERT_EQ(WriteDayDatabase(utf8, input.oldIdx, input.oldCnt), 0);
         ASSERT_EQ(ExecOnDatabase(path, std::string("PRAGMA encoding='UTF-16le';") +
                                            idxdb::kCreateIdxTableSql + idxdb::kCreateCntTableSql),
                   0);
         CopyRows(utf8, path, "idx_tb");
         CopyRows(utf8, path, "cnt_tb");
         std::filesystem::remove(utf8);
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    ExpectSameOutcome(input, damage);
  }
}

TEST(MergeDifferentialTest, CancelAtEachCheckGivesTheSameEnd) {
  const DayInput input = MakeDay(5);
  for (int check : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(check);
    ExpectSameOutcome(input, OldDbThen(input, ""), check);
  }
}

// The old rows are read once before the first recording: a backup that
// disappears during the merge no longer matters, where the lookup per
// recording would fail for every recording after it.
TEST(MergeDifferentialTest, OldRowsAreReadOnceBeforeTheRecordings) {
  const DayInput input = MakeDay(4);
  TempFolder folder;
  ASSERT_EQ(WriteDayDatabase(folder.path() + "/20261216.db", input.oldIdx, input.oldCnt), 0);
  ObservedManager manager;
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  for (const std::vector<_struct_cnt_info>& rows : input.cameras) manager.InsertCNTArray(rows);
  LogCapture log;
  log.Attach(manager);
  manager.onCancelCheck = [&] {
    std::filesystem::remove(manager.m_strBakDBPath);
    return false;
  };
  EXPECT_EQ(manager.GetIdxAndInsertFast(input.resolutions, input.sounds), 0);
  EXPECT_EQ(log.Count("{3101}"), 0);
  EXPECT_EQ(log.Count("{1106}GetIdxInfoFromOldDB() [err:-2]"), 0);
  EXPECT_FALSE(idxdb::testing::ReadIdxTable(manager.m_strNewDBPath).empty());
}

// The carry-over reads the backup's minute rows once for the day and the
// merge takes the totals from what was inserted: a backup or new database
// changed while the day is built must still give what the lookups per row
// give.
TEST(MergeDifferentialTest, DatabasesChangedDuringTheDayGiveTheSameDatabases) {
  const DayInput input = MakeDay(9);
  ASSERT_GE(input.cameras.size(), 2u);
  auto onBackup = [](const std::string& sql) {
    return [sql](CRcvDataBaseManager& manager, size_t camera) {
      if (camera == 0) {
        ASSERT_EQ(ExecOnDatabase(manager.m_strBakDBPath, sql), 0) << sql;
      }
    };
  };
  auto onNew = [](const std::string& sql) {
    return [sql](CRcvDataBaseManager& manager) {
      ASSERT_EQ(ExecOnDatabase(manager.m_strNewDBPath, sql), 0) << sql;
    };
  };
  const std::map<std::string, DayEvents> cases = {
      {"backup values changed after the first camera",
       {nullptr,
        onBackup(
            "UPDATE cnt_tb SET reserve01='changed'||cnt_id; UPDATE cnt_tb SET reserve01=NULL WHERE cnt_id%2=0;"),
        nullptr}},
      {"backup rows added after the first camera",
       {nullptr,
        onBackup(
            "INSERT INTO cnt_tb (rec_id,cam_id,hour,minute,reserve01) SELECT rec_id,cam_id+1,hour,minute,"
            "'moved' FROM cnt_tb;"),
        nullptr}},
      {"backup removed after the first camera",
       {nullptr,
        [](CRcvDataBaseManager& manager, size_t camera) {
          if (camera == 0) std::filesystem::remove(manager.m_strBakDBPath);
        },
        nullptr}},
      {"backup replaced by another file after the first camera",
       {nullptr,
        [](CRcvDataBaseManager& manager, size_t camera) {
          if (camera == 0) std::ofstream(manager.m_strBakDBPath) << "not a database any more";
        },
        nullptr}},
      {"new minute row changed before the merge",
       {nullptr, nullptr, onNew("UPDATE cnt_tb SET size=size+7 WHERE cnt_id=2;")}},
      {"new minute row added before the merge",
       {nullptr, nullptr,
        onNew("INSERT INTO cnt_tb (rec_id,cam_id,hour,minute,start_time,end_time,size,img) VALUES "
              "('20261216_070000',0,23,59,235900000,235959999,5,6);")}},
      {"new minute rows of other types before the merge",
       {nullptr, nullptr,
        onNew(
            "UPDATE cnt_tb SET start_time='x' WHERE cnt_id=1; UPDATE cnt_tb SET rec_id=CAST(rec_id AS BLOB) "
            "WHERE cnt_id=3; UPDATE cnt_tb SET img=NULL WHERE cnt_id=4; UPDATE cnt_tb SET size=1.5 WHERE cnt_id=5;")}},
      {"new minute sizes that overflow a sum before the merge",
       {nullptr, nullptr, onNew("UPDATE cnt_tb SET size=9223372036854775000;")}},
      {"new database changed between two cameras",
       {nullptr,
        [](CRcvDataBaseManager& manager, size_t camera) {
          if (camera == 0) {
            ASSERT_EQ(ExecOnDatabase(manager.m_strNewDBPath, "DELETE FROM cnt_tb WHERE cnt_id%2=1;"), 0);
          }
        },
        nullptr}},
      {"new database locked while a camera's rows go in",
       {[](CRcvDataBaseManager& manager, size_t camera) {
          if (camera != 1) return;
          // A writer that holds the new database makes every row of this camera fail.
          auto holder = std::make_shared<idxdb::SqliteConnection>();
          ASSERT_EQ(holder->OpenReadWrite(manager.m_strNewDBPath), SQLITE_OK);
          ASSERT_EQ(sqlite3_exec(holder->get(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
          g_lockHolder = holder;
        },
        [](CRcvDataBaseManager&, size_t) { g_lockHolder.reset(); }, nullptr}},
      {"new database not written while a camera's rows go in",
       {[](CRcvDataBaseManager&, size_t camera) {
          if (camera == 1) g_sqliteFaults = std::make_unique<ScopedSqliteFaults>(NewDatabaseWritesFail());
        },
        [](CRcvDataBaseManager&, size_t) { g_sqliteFaults.reset(); }, nullptr}},
  };
  for (const auto& [name, events] : cases) {
    SCOPED_TRACE(name);
    const auto counts = ExpectSameOutcome(input, OldDbThen(input, ""), 0, events);
    // A change the fast way could not vouch for sends it the safe way.
    if (events.beforeMerge || name.find("new database") == 0) {
      EXPECT_EQ(counts.totalsFromTally, 0);
    }
    if (name.find("backup values") == 0 || name.find("backup rows") == 0) {
      EXPECT_EQ(counts.oldMinuteReads, 2);
    }
  }
}

// Sizes that overflow a recording's sum while the rows go in: SQLite reports
// the overflow to the merge, so the totals kept in memory must not hide it.
TEST(MergeDifferentialTest, MinuteSizesThatOverflowASumGiveTheSameDatabases) {
  DayInput input = MakeDay(6);
  for (auto& rows : input.cameras)
    for (_struct_cnt_info& row : rows) row.size = INT64_MAX / 2;
  ExpectSameOutcome(input, OldDbThen(input, ""));
}

// The recording rows cannot be committed: both merges fail alike and leave
// the day's files for the caller to restore.
TEST(MergeDifferentialTest, UncommittedRecordingRowsFailBothMergesAlike) {
  for (unsigned seed : {2u, 8u}) {
    SCOPED_TRACE(seed);
    const DayInput input = MakeDay(seed, static_cast<int>(seed) * 10);
    ExpectSameOutcome(input, OldDbThen(input, ""), 0, {}, NewDatabaseWritesFail());
    const DayOutcome fast = BuildDay(input, OldDbThen(input, ""), true, 0, {}, NewDatabaseWritesFail());
    EXPECT_EQ(fast.mergeResult, CRcvDataBaseManager::kMergeFailed);
    EXPECT_TRUE(fast.newDb.at("idx_tb").empty());
    EXPECT_EQ(fast.files, (std::vector<std::string>{"20261216.db", "20261216_bak.db", "20261216_new.db"}));
  }
}

TEST(MergeDifferentialTest, EmptyDayDeletesTheSameFiles) {
  DayInput input = MakeDay(2);
  input.cameras.clear();
  ExpectSameOutcome(input, OldDbThen(input, ""));
}

}  // namespace
}  // namespace testsupport
