// Runs whose day database cannot be backed up or swapped: the day is failed
// with its database as it was, and the next run rebuilds it with the
// recorder's keywords and notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PathSeparator.h"
#include "recovery/indexdb/DbFileOps.h"
#include "recovery/store/RepairState.h"
#include "tests/recovery/store/RunHarness.h"

namespace {

using namespace testsupport;
using idxdb::testing::ExecOnDatabase;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;

std::string Failed(int reason) {
  return FormatStatusText(BuiltInStatusText(kTextFailed), BuiltInStatusText(reason));
}

// File operations of the day database that fail as on a full disk.
class FailingFileOps : public idxdb::CDbFileOps {
 public:
  bool failBackup = false;
  bool failSwap = false;
  bool CreateTemporaryBeside(const std::string& target, const std::string& modeOf,
                             std::string& temporary) override {
    return !failBackup && CDbFileOps::CreateTemporaryBeside(target, modeOf, temporary);
  }
  bool ReplaceWithCopy(const std::string& from, const std::string& to) override {
    const std::string current = std::string(1, platform::kPathSeparator) + "20240105.db";
    return !(failSwap && to.ends_with(current)) && CDbFileOps::ReplaceWithCopy(from, to);
  }
};

// A day rebuilt once, whose database then received the recorder's keywords
// and notes, which only that database knows.
class DayDatabaseRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Write({Recording(1, 8, 0, 120), Recording(2, 9, 30, 60)});
    run.SelectDays({kDay});
    run.Run();
    ASSERT_TRUE(run.Item(0).bCompleted);
    ASSERT_EQ(ExecOnDatabase(run.DbPath(kDay),
                             "UPDATE idx_tb SET keyword1='0A0B', keyword2='C' || cam_id;"
                             "UPDATE cnt_tb SET reserve01='note ' || minute;"),
              0);
    before = ReadAll(run.DbPath(kDay));
    userValues = UserValues();
    run.process->m_db.SetFileOpsForTesting(&ops);
    run.SelectDays({kDay});  // fresh day records, as the dialog makes them
  }
  std::vector<SqlRow> UserValues() const {
    std::vector<SqlRow> rows =
        QueryDatabase(run.DbPath(kDay), "SELECT rec_id, keyword1, keyword2 FROM idx_tb;");
    for (SqlRow& row : QueryDatabase(run.DbPath(kDay), "SELECT rec_id, minute, reserve01 FROM cnt_tb;"))
      rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The day as it was, failed; a run without the fault rebuilds it with the
  // recorder's values.
  void ExpectFailedAndKeptThenRebuilt(int reason) {
    EXPECT_EQ(run.Item(0).strText, Failed(reason));
    EXPECT_FALSE(run.Item(0).bCompleted);
    EXPECT_EQ(ReadAll(run.DbPath(kDay)), before);
    EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "20240105.db"}));
    EXPECT_EQ(run.Tool().MainKey(kRepairDateKey), "RepairOK");

    ops.failBackup = ops.failSwap = false;
    run.SelectDays({kDay});
    run.Run();
    EXPECT_TRUE(run.Item(0).bCompleted);
    EXPECT_EQ(UserValues(), userValues);
    EXPECT_EQ(QueryDatabase(run.DbPath(kDay), "PRAGMA integrity_check;"), std::vector<SqlRow>{{"ok"}});
    EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "20240105.db"}));
  }

  RunHarness run;
  FailingFileOps ops;
  std::string before;
  std::vector<SqlRow> userValues;
};

TEST_F(DayDatabaseRunTest, DayWhoseBackupCannotBeTakenIsNotRebuilt) {
  ops.failBackup = true;
  run.Run();
  EXPECT_EQ(run.Tool().LogLinesWith("{3000}InitializeDataBase() [err:-1][date:20240105]").size(), 1u);
  ExpectFailedAndKeptThenRebuilt(kTextReasonInitDb);
}

TEST_F(DayDatabaseRunTest, FailedSwapFailsTheDay) {
  ops.failSwap = true;
  run.Run();
  EXPECT_EQ(run.Tool().LogLinesWith("{3009}FinalizeDataBase() [err:-1][date:20240105]").size(), 1u);
  ExpectFailedAndKeptThenRebuilt(kTextReasonMerge);
}

}  // namespace
