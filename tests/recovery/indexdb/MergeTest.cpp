// Carrying over reserve01 and merging recordings with the old database.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace testsupport {
namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::OldCntRow;
using idxdb::testing::QueryDatabase;
using idxdb::testing::ReadIdxTable;
using idxdb::testing::SqlRow;
using idxdb::testing::WriteDayDatabase;

// Recording id shared by the fixture's new minutes and its old row; the merge only pairs them
// while both carry the same id and camera.
constexpr const char kRec[] = "20261216_070000";

// The old database knows recording kRec of camera 2 (two minutes); the new
// one is built from the same two minutes.
class MergeTest : public DayFolderTest {
 protected:
  // Builds an old row that agrees with the two new minutes: start from the first, end from the
  // second, size and image count as their sums. That agreement is what lets the merged row stay
  // IDX_FLAG_ACTIVE, so a test that changes minutes afterwards has to adjust oldRow too, unless it
  // wants a mismatch.
  void SetUp() override {
    DayFolderTest::SetUp();
    minutes = {MakeCntRow(kRec, 2, 7, 0), MakeCntRow(kRec, 2, 7, 1)};
    oldRow = MakeIdxRow(kRec, 2);
    oldRow.start_time = minutes[0].start_time;
    oldRow.end_time = minutes[1].end_time;
    oldRow.rec_size = minutes[0].size + minutes[1].size;
    oldRow.img_total = minutes[0].img + minutes[1].img;
    // From here on each value is one the merge accepts and differs from the default it would
    // otherwise write (0 for format, sound and interval, 1 for trigger, mode, resolution and
    // quality, empty keywords). A test can therefore tell a value taken over from a default.
    oldRow.format = 2;
    oldRow.rec_trigger = 1024;
    oldRow.rec_mode = 64;
    oldRow.keyword1 = "0A1B";
    oldRow.keyword2 = "FF";
    oldRow.sound = 1;
    oldRow.resolution = 69;
    oldRow.quality = 19;
    oldRow.interval = 3600000;
  }

  // Writes the old database as the current one and builds the new one.
  void BuildDay(const std::vector<_struct_idx_info>& oldIdx, const std::vector<OldCntRow>& oldCnt = {}) {
    // The old database has to exist before InitializeDataBase runs, because afterwards the old
    // rows are looked up in the file at BakDbPath(). A failed ASSERT_ here leaves only BuildDay,
    // not the calling test.
    ASSERT_EQ(WriteDayDatabase(DbPath(), oldIdx, oldCnt), 0);
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    ASSERT_EQ(manager.InsertCNTArray(minutes), 0);
    // Drops the messages of the setup, so that Has() and Count() in the tests see only what the
    // step under test logs.
    log.lines.clear();
  }

  // Runs the merge and returns its single row. It uses EXPECT_ because ASSERT_ needs a function
  // returning void; on an empty table it hands back a blank row, so the caller's checks fail
  // without indexing an empty vector.
  _struct_idx_info MergeOne(const std::vector<_struct_resolution_info>& resolutions = {},
                            const std::vector<_struct_recid_info>& sounds = {}) {
    EXPECT_EQ(manager.GetIdxAndInsert(resolutions, sounds), 0);
    std::vector<_struct_idx_info> rows = ReadIdxTable(NewDbPath());
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? _struct_idx_info{} : rows[0];
  }

  // BuildDay inserts these into the new database, so tests change them before calling it. oldRow
  // has no effect until it is passed to BuildDay or WriteDayDatabase.
  std::vector<_struct_cnt_info> minutes;
  _struct_idx_info oldRow;
};

TEST_F(MergeTest, TrustedOldRowGivesItsPropertiesAndTheNewTotals) {
  BuildDay({oldRow});
  _struct_idx_info r = MergeOne();

  EXPECT_EQ(r.active_flg, IDX_FLAG_ACTIVE);
  EXPECT_EQ(r.rec_id, kRec);
  EXPECT_EQ(r.cam_id, 2);
  EXPECT_EQ(r.date, 20261216);
  EXPECT_EQ(r.start_time, 70000000);
  // Times read as HHMMSSmmm in one integer: 70159999 is 07:01:59.999, the end of the second
  // minute.
  EXPECT_EQ(r.end_time, 70159999);
  EXPECT_EQ(r.rec_size, 200000);
  EXPECT_EQ(r.img_total, 120);
  EXPECT_EQ(r.format, 2);
  EXPECT_EQ(r.rec_trigger, 1024);
  EXPECT_EQ(r.rec_mode, 64);
  EXPECT_EQ(r.keyword1, "0A1B");
  EXPECT_EQ(r.keyword2, "FF");
  EXPECT_EQ(r.sound, 1);
  EXPECT_EQ(r.resolution, 69);
  EXPECT_EQ(r.quality, 19);
  EXPECT_EQ(r.interval, 3600000);
  EXPECT_EQ(manager.m_nProgress, 100);
}

// Each case spoils one thing of the old row; the recording is then marked
// unconfirmed, valid properties are still taken over and the spoiled one
// keeps the new row's default.
TEST_F(MergeTest, UntrustedOldRowIsMarkedAndKeepsDefaultsForBadValues) {
  // The lambdas capture nothing, which is what lets them convert to these plain function pointers.
  // spoil edits a copy of oldRow, check receives the merged row.
  struct Case {
    const char* name;
    void (*spoil)(_struct_idx_info&);
    void (*check)(const _struct_idx_info&);
  };
  // In the first case 70159999 - 100000 = 70059999, so the old row ends one minute before the new
  // totals do. In the second, adding 1LL << 32 leaves the low 32 bits of the size unchanged, so
  // only a 64-bit comparison notices the difference.
  const Case cases[] = {
      {"one more minute on disk", [](_struct_idx_info& o) { o.end_time -= 100000; },
       [](const _struct_idx_info& r) {
         EXPECT_EQ(r.end_time, 70159999);
         EXPECT_EQ(r.interval, 3600000);
       }},
      {"size differs above 32 bits", [](_struct_idx_info& o) { o.rec_size += 1LL << 32; },
       [](const _struct_idx_info& r) { EXPECT_EQ(r.rec_size, 200000); }},
      {"already unconfirmed", [](_struct_idx_info& o) { o.active_flg = 0x21; },
       [](const _struct_idx_info& r) { EXPECT_EQ(r.keyword2, "FF"); }},
      {"interval 400", [](_struct_idx_info& o) { o.interval = 400; },
       [](const _struct_idx_info& r) {
         // Only the rejected interval falls back to 0; the quality next to it is still taken from
         // the old row.
         EXPECT_EQ(r.interval, 0);
         EXPECT_EQ(r.quality, 19);
       }},
      {"quality 5", [](_struct_idx_info& o) { o.quality = 5; },
       [](const _struct_idx_info& r) { EXPECT_EQ(r.quality, 1); }},
      {"negative resolution", [](_struct_idx_info& o) { o.resolution = -1; },
       [](const _struct_idx_info& r) { EXPECT_EQ(r.resolution, 1); }},
      {"sound 2, format 3",
       [](_struct_idx_info& o) {
         o.sound = 2;
         o.format = 3;
       },
       [](const _struct_idx_info& r) {
         EXPECT_EQ(r.sound, 0);
         EXPECT_EQ(r.format, 0);
       }},
      {"mode and trigger not one bit",
       [](_struct_idx_info& o) {
         // 3 has two bits set, while 2048 is a single bit, twice the 1024 that the fixture's row
         // carries over. Both fall back to 1.
         o.rec_mode = 3;
         o.rec_trigger = 2048;
       },
       [](const _struct_idx_info& r) {
         EXPECT_EQ(r.rec_mode, 1);
         EXPECT_EQ(r.rec_trigger, 1);
       }},
      {"lower-case keyword2", [](_struct_idx_info& o) { o.keyword2 = "ff"; },
       [](const _struct_idx_info& r) {
         // The two keywords are judged separately: one bad keyword is emptied and the other
         // survives.
         EXPECT_EQ(r.keyword2, "");
         EXPECT_EQ(r.keyword1, "0A1B");
       }},
      {"keyword1 of 161 characters", [](_struct_idx_info& o) { o.keyword1 = std::string(161, 'A'); },
       [](const _struct_idx_info& r) {
         EXPECT_EQ(r.keyword1, "");
         EXPECT_EQ(r.keyword2, "FF");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder and manager per case keep one case's databases and state out of the next.
    TempFolder day;
    ObservedManager merger;
    _struct_idx_info old = oldRow;
    c.spoil(old);
    ASSERT_EQ(WriteDayDatabase(day.path() + "/20261216.db", {old}, {}), 0);
    ASSERT_EQ(merger.InitializeDataBase(kDay, day.path()), 0);
    ASSERT_EQ(merger.InsertCNTArray(minutes), 0);
    ASSERT_EQ(merger.GetIdxAndInsert({}, {}), 0);
    std::vector<_struct_idx_info> rows = ReadIdxTable(day.path() + "/20261216_new.db");
    ASSERT_EQ(rows.size(), 1u);
    // One bad or differing value is enough to change the flag, whichever column it is in.
    EXPECT_EQ(rows[0].active_flg, 0x21);
    c.check(rows[0]);
  }
}

// 160 is the longest accepted length; the case with 161 characters above covers the other side.
// The empty keyword2 counts as valid too, or the row would not stay active.
TEST_F(MergeTest, KeywordsOfExactly160CharactersAreKept) {
  oldRow.keyword1 = std::string(160, 'F');
  oldRow.keyword2 = "";
  BuildDay({oldRow});
  _struct_idx_info r = MergeOne();
  EXPECT_EQ(r.active_flg, IDX_FLAG_ACTIVE);
  EXPECT_EQ(r.keyword1.size(), 160u);
}

TEST_F(MergeTest, UnknownRecordingTakesProbedSoundAndResolution) {
  BuildDay({});
  // The entry with 44 belongs to camera 9 and is passed over. Camera 2 matches twice, and 33 wins
  // over 55 by coming first.
  const std::vector<_struct_resolution_info> resolutions = {{kRec, 9, 44}, {kRec, 2, 33}, {kRec, 2, 55}};
  const std::vector<_struct_recid_info> sounds = {{kRec, 2}};
  _struct_idx_info r = MergeOne(resolutions, sounds);

  // The code tells the reasons apart: -1 when the old database has no row for the recording, -2
  // when the backup file is missing, -3 when the query on it fails. Each is logged as information
  // and the merge still returns 0.
  EXPECT_TRUE(log.Has(kInf, "{1106}GetIdxInfoFromOldDB() [err:-1][date:20261216]"));
  EXPECT_EQ(r.active_flg, 0x21);
  EXPECT_EQ(r.sound, 1);
  EXPECT_EQ(r.resolution, 33);  // the first match
  // Trigger, mode and quality each default to 1, hence 3.
  EXPECT_EQ(r.rec_trigger + r.rec_mode + r.quality, 3);
  EXPECT_EQ(r.format + r.interval, 0);
  EXPECT_TRUE(r.keyword1.empty() && r.keyword2.empty());
}

// The recorder's database may hold anything; every recording is then
// unconfirmed and the merge still succeeds.
TEST_F(MergeTest, DamagedOldDatabaseLeavesRecordingsUnconfirmed) {
  const struct {
    const char* name;
    const char* sql;  // run on the old database before the day is built
    // nullptr means that no message is checked, not that none is logged.
    const char* logged;
  } cases[] = {
      {"NULL everywhere",
       "UPDATE idx_tb SET active_flg=NULL,format=NULL,date=NULL,start_time=NULL,rec_trigger=NULL,keyword1=NULL,"
       "keyword2=NULL,rec_size=NULL,sound=NULL,quality=NULL,interval=NULL;",
       nullptr},
      {"text in integer columns", "UPDATE idx_tb SET format='two',interval='soon',rec_size='big';", nullptr},
      {"no idx_tb", "DROP TABLE idx_tb;", "{1106}GetIdxInfoFromOldDB() [err:-3][date:20261216]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder day;
    ObservedManager merger;
    LogCapture dayLog;
    dayLog.Attach(merger);
    const std::string current = day.path() + "/20261216.db";
    ASSERT_EQ(WriteDayDatabase(current, {oldRow}, {}), 0);
    // The damage is done at the current path, since InitializeDataBase has not yet set the file
    // aside as the backup.
    ASSERT_EQ(ExecOnDatabase(current, c.sql), 0);
    ASSERT_EQ(merger.InitializeDataBase(kDay, day.path()), 0);
    ASSERT_EQ(merger.InsertCNTArray(minutes), 0);
    ASSERT_EQ(merger.GetIdxAndInsert({}, {}), 0);
    std::vector<_struct_idx_info> rows = ReadIdxTable(day.path() + "/20261216_new.db");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].active_flg, 0x21);
    // Size comes from the new minutes, so a NULL or text size in the old row cannot reach the
    // merged one.
    EXPECT_EQ(rows[0].rec_size, 200000);
    if (c.logged != nullptr) {
      EXPECT_TRUE(dayLog.Has(kInf, c.logged));
    }
  }
}

TEST_F(MergeTest, BackupThatIsNoDatabaseOrMissingIsNeverTurnedIntoOne) {
  BuildDay({oldRow});
  // Removed only after BuildDay, because InitializeDataBase is what puts the old database there.
  std::filesystem::remove(BakDbPath());
  _struct_idx_info missing = MergeOne();
  EXPECT_EQ(missing.active_flg, 0x21);
  EXPECT_TRUE(log.Has(kInf, "{1106}GetIdxInfoFromOldDB() [err:-2][date:20261216]"));
  EXPECT_FALSE(std::filesystem::exists(BakDbPath()));  // opened read-only, not created

  // The first merge has already inserted its row; without this delete MergeOne would find two rows
  // and fail its size check.
  ExecOnDatabase(NewDbPath(), "DELETE FROM idx_tb;");
  { std::ofstream(BakDbPath()) << "this is not a database, just some text long enough to have a header"; }
  log.lines.clear();
  _struct_idx_info garbage = MergeOne();
  EXPECT_EQ(garbage.active_flg, 0x21);
  // SQLite opens files lazily, so the bad header shows up at the first prepare and not at open; 26
  // is SQLITE_NOTADB.
  EXPECT_TRUE(log.Has(kErr, "{3102}sqlite3_prepare() [err:26][date:20261216]"));
  EXPECT_TRUE(log.Has(kInf, "{1106}GetIdxInfoFromOldDB() [err:-3][date:20261216]"));
}

TEST_F(MergeTest, ProgressRisesPerRecordingAndEndsAt100) {
  const struct {
    int recordings;
    std::vector<int> seen;  // m_nProgress at each check before a totals query
  } cases[] = {
      {10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {3, {0, 33, 66}},
  };
  for (const auto& c : cases) {
    TempFolder day;
    ObservedManager merger;
    ASSERT_EQ(merger.InitializeDataBase(kDay, day.path()), 0);
    std::vector<_struct_cnt_info> rows;
    // All rows share kRec and differ only in the camera, so each one counts as a recording of its
    // own.
    for (int i = 0; i < c.recordings; ++i) rows.push_back(MakeCntRow(kRec, i, 7, 0));
    ASSERT_EQ(merger.InsertCNTArray(rows), 0);
    std::vector<int> seen;
    bool beforeTotals = true;
    // The check is called twice per recording, so the flag flips on each call and only the first
    // of each pair is recorded. Returning false lets the merge run on.
    merger.onCancelCheck = [&] {
      if (beforeTotals) seen.push_back(merger.m_nProgress);
      beforeTotals = !beforeTotals;
      return false;
    };
    ASSERT_EQ(merger.GetIdxAndInsert({}, {}), 0);
    // Also pins the number of checks: an additional one would shift the pairs and change the list.
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(merger.m_nProgress, 100);
    EXPECT_EQ(ReadIdxTable(day.path() + "/20261216_new.db").size(), static_cast<size_t>(c.recordings));
  }
}

TEST_F(MergeTest, CancelBeforeOrAfterTheTotalsQueryInsertsNothing) {
  // Checks run in pairs per recording: before and after its totals query.
  for (int cancelAtCheck : {1, 2, 4}) {
    SCOPED_TRACE(cancelAtCheck);
    TempFolder day;
    ObservedManager merger;
    ASSERT_EQ(merger.InitializeDataBase(kDay, day.path()), 0);
    ASSERT_EQ(
        merger.InsertCNTArray({MakeCntRow("a", 1, 7, 0), MakeCntRow("b", 1, 7, 0), MakeCntRow("c", 1, 7, 0)}),
        0);
    int checks = 0;
    merger.onCancelCheck = [&] { return ++checks == cancelAtCheck; };

    EXPECT_EQ(merger.GetIdxAndInsert({}, {}), 2);
    // After the check that returns true no further one is made.
    EXPECT_EQ(checks, cancelAtCheck);
    // Integer division counts the finished recordings: checks 1 and 2 give 0, check 4 gives 3 / 2
    // = 1 and so 33.
    EXPECT_EQ(merger.m_nProgress, (cancelAtCheck - 1) / 2 * 33);
    // At check 4 recording "a" already has its totals, yet the table is empty: rows are written
    // only after all recordings have been gone through.
    EXPECT_TRUE(ReadIdxTable(day.path() + "/20261216_new.db").empty());
  }
}

TEST_F(MergeTest, RunStateSetByTheDialogCancelsTheMerge) {
  BuildDay({oldRow});
  // No onCancelCheck is set here; the run state alone makes the merge return 2.
  manager.m_nRunState = kRunStateCancelRequested;
  EXPECT_EQ(manager.GetIdxAndInsert({}, {}), 2);
  EXPECT_TRUE(ReadIdxTable(NewDbPath()).empty());
}

TEST_F(MergeTest, EmptyDayRemovesAllItsDatabaseFiles) {
  // Cleared before BuildDay, so InsertCNTArray gets an empty list and the new database holds no
  // minutes, although the old one still knows a recording.
  minutes.clear();
  BuildDay({oldRow});
  EXPECT_EQ(manager.GetIdxAndInsert({}, {}), 0);
  EXPECT_TRUE(folder.Files().empty());
  EXPECT_TRUE(log.Has(kInf, "{1102}DeleteDataBaseAll() [date:20261216]"));
}

TEST_F(MergeTest, RecordingWhoseTotalsFailIsLeftOut) {
  // Each value fits into 64 bits and can be inserted, but 2^62 + 2^62 = 2^63 is one more than the
  // largest signed 64-bit integer.
  minutes[0].size = minutes[1].size = 1LL << 62;  // their sum overflows
  BuildDay({oldRow});
  // A recording that fails is skipped without failing the merge, unlike a recording list that
  // cannot be read, which returns -1 in the next test.
  EXPECT_EQ(manager.GetIdxAndInsert({}, {}), 0);
  EXPECT_EQ(log.Count("{3110}GetIdxInfoFromNewDB() [err:-1]"), 1);
  EXPECT_TRUE(log.Has(kErr, "{3111}InsertIDXArray() [err:-1][date:20261216]"));
  EXPECT_TRUE(ReadIdxTable(NewDbPath()).empty());
}

TEST_F(MergeTest, MissingNewCountTableFailsTheMerge) {
  BuildDay({oldRow});
  ASSERT_EQ(ExecOnDatabase(NewDbPath(), "DROP TABLE cnt_tb;"), 0);
  EXPECT_EQ(manager.GetIdxAndInsert({}, {}), -1);
  EXPECT_TRUE(log.Has(kErr, "{3109}GetRecIDArrayFromNewDB() [err:-1][date:20261216]"));
}

TEST_F(MergeTest, QuotesAndSemicolonsInRecordingIdsAreJustText) {
  const std::string hostile = "20261216_07'; DROP TABLE cnt_tb; --";
  _struct_cnt_info oldMinute = MakeCntRow(hostile, 2, 7, 0);
  oldMinute.reserve01 = "kept";
  oldRow.rec_id = hostile;
  // Only one minute exists here, so the old row is cut down to that minute's end, size and image
  // count; otherwise it would no longer match and the flag would change.
  oldRow.end_time = minutes[0].end_time;
  oldRow.rec_size = minutes[0].size;
  oldRow.img_total = minutes[0].img;
  minutes = {MakeCntRow(hostile, 2, 7, 0)};
  ASSERT_EQ(WriteDayDatabase(DbPath(), {oldRow}, {oldMinute}), 0);
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);

  // Must run after InitializeDataBase, which provides the backup it reads, and before
  // InsertCNTArray, so that the reserve is stored with the minute. BuildDay leaves no room for
  // this step and is therefore not used.
  ASSERT_EQ(manager.GetCntReserveFromOldDB(minutes), 0);
  EXPECT_EQ(minutes[0].reserve01, "kept");
  ASSERT_EQ(manager.InsertCNTArray(minutes), 0);
  _struct_idx_info r = MergeOne();
  EXPECT_EQ(r.rec_id, hostile);
  EXPECT_EQ(r.active_flg, IDX_FLAG_ACTIVE);
  // Reading the row back also shows that cnt_tb still exists, so the DROP inside the id was never
  // executed.
  EXPECT_EQ(QueryDatabase(NewDbPath(), "SELECT reserve01 FROM cnt_tb;"), (std::vector<SqlRow>{{"kept"}}));
}

TEST_F(MergeTest, ReserveComesFromTheFirstOldMinuteThatHasOne) {
  const _struct_cnt_info m0 = MakeCntRow(kRec, 2, 7, 0);
  const _struct_cnt_info m1 = MakeCntRow(kRec, 2, 7, 1);
  const _struct_cnt_info otherCamera = MakeCntRow(kRec, 3, 7, 1);
  // Minute 0 has three old rows: the one without a value is skipped, "first" is taken and "second"
  // ignored. Minute 1 exists only for camera 3, which must not match camera 2.
  BuildDay({}, {OldCntRow(m0, std::nullopt), OldCntRow(m0, "first"), OldCntRow(m0, "second"),
                OldCntRow(otherCamera, "wrong camera")});
  std::vector<_struct_cnt_info> rows = {m0, m1};
  rows[1].reserve01 = "own";

  EXPECT_EQ(manager.GetCntReserveFromOldDB(rows), 0);
  EXPECT_EQ(rows[0].reserve01, "first");
  EXPECT_EQ(rows[1].reserve01, "own");  // no old minute 1 on camera 2
}

TEST_F(MergeTest, ReserveLookupWithoutUsableBackupKeepsTheRows) {
  BuildDay({});
  std::vector<_struct_cnt_info> rows = minutes;
  rows[0].reserve01 = "own";

  // The backup still opens but its query fails; the removal below then covers the case where
  // opening itself fails.
  ASSERT_EQ(ExecOnDatabase(BakDbPath(), "DROP TABLE cnt_tb;"), 0);
  EXPECT_EQ(manager.GetCntReserveFromOldDB(rows), -1);
  EXPECT_EQ(log.Count("{3102}"), 1);  // stops at the first lookup

  std::filesystem::remove(BakDbPath());
  EXPECT_EQ(manager.GetCntReserveFromOldDB(rows), -1);
  EXPECT_EQ(log.Count("{3101}"), 1);
  EXPECT_EQ(rows[0].reserve01, "own");
  EXPECT_FALSE(std::filesystem::exists(BakDbPath()));
}

// The empty string passes, which is why an empty keyword leaves an old row valid. Signs, blanks
// and the 0x prefix are rejected.
TEST(IsHexStringTest, AcceptsOnlyUpperCaseHexDigits) {
  EXPECT_TRUE(CRcvDataBaseManager::IsHexString(""));
  EXPECT_TRUE(CRcvDataBaseManager::IsHexString("0123456789ABCDEF"));
  for (const char* text : {"abc", "G", "12 3", "0x1F", "-1"})
    EXPECT_FALSE(CRcvDataBaseManager::IsHexString(text)) << text;
}

}  // namespace
}  // namespace testsupport
