// The old minute row of a recording file the run kept unread: taken from the
// first matching row of the tool's own cnt_tb, and only when its values are
// stored as integers that fit; anything else leaves the minute out.
#include <gtest/gtest.h>

#include <fstream>

#include "recovery/indexdb/OldMinuteRow.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/recovery/indexdb/IndexDbTestSupport.h"

namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::WriteDayDatabase;
using testsupport::TempFolder;

// The listed row of a kept file: keys only, as the scan makes it.
_struct_cnt_info Listed(const std::string& recId = "20240105101500", int cam = 1, int hour = 10,
                        int minute = 16) {
  _struct_cnt_info row;
  row.rec_id = recId;
  row.cam_id = cam;
  row.hour = hour;
  row.minute = minute;
  return row;
}

class OldMinuteRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _struct_cnt_info other = MakeCntRow("20240105101500", 1, 10, 15);
    _struct_cnt_info first = MakeCntRow("20240105101500", 1, 10, 16);
    first.start_time = 101603000;
    first.end_time = 101659000;
    first.size = 5000000000LL;
    first.img = 57;
    _struct_cnt_info second = first;  // a later row of the same key
    second.img = 3;
    ASSERT_EQ(WriteDayDatabase(m_path, {}, {other, {first, std::nullopt}, second}), 0);
  }
  int Read(_struct_cnt_info& row) const { return idxdb::ReadOldMinuteRow(m_path, row); }

  TempFolder m_folder;
  std::string m_path = m_folder.path() + "/20240105_bak.db";
};

TEST_F(OldMinuteRowTest, FirstRowOfTheKeyGivesTheValuesAndNothingElseChanges) {
  _struct_cnt_info row = Listed();
  row.reserve01 = "own";
  ASSERT_EQ(Read(row), idxdb::kOldMinuteRowFound);
  EXPECT_EQ(row.start_time, 101603000);
  EXPECT_EQ(row.end_time, 101659000);
  EXPECT_EQ(row.size, 5000000000LL);
  EXPECT_EQ(row.img, 57);
  EXPECT_EQ(row.reserve01, "own") << "reserve01 is the carry-over's business";
  EXPECT_EQ(row.rec_id, "20240105101500");
  EXPECT_EQ(row.minute, 16);
}

TEST_F(OldMinuteRowTest, NoRowForTheKeyLeavesTheRowAlone) {
  for (const _struct_cnt_info& key :
       {Listed("20240105101500", 2), Listed("20240105101500", 1, 11), Listed("20240105101500", 1, 10, 17),
        Listed("20240105101501"), Listed("20240105101500' OR '1'='1")}) {
    SCOPED_TRACE(key.rec_id + " " + std::to_string(key.cam_id) + " " + std::to_string(key.hour));
    _struct_cnt_info row = key;
    EXPECT_EQ(Read(row), idxdb::kOldMinuteRowNone);
    EXPECT_EQ(row.start_time, 0);
    EXPECT_EQ(row.img, 0);
  }
}

// The first row of the key decides; a value of the wrong type or width in it
// never reads as some number. A key stored with the wrong type never matches.
TEST_F(OldMinuteRowTest, ValuesOrKeysOfTheWrongTypeLeaveTheMinuteOut) {
  const char* const cases[] = {
      "UPDATE cnt_tb SET start_time='10:16:03' WHERE cnt_id=2;",
      "UPDATE cnt_tb SET end_time=NULL WHERE cnt_id=2;",
      "UPDATE cnt_tb SET img=4294967353 WHERE cnt_id=2;",
      "UPDATE cnt_tb SET size=5000000000.5 WHERE cnt_id=2;",
      "UPDATE cnt_tb SET img=x'39' WHERE cnt_id=2;",
      "UPDATE cnt_tb SET rec_id=CAST(rec_id AS BLOB) WHERE minute=16;",
      "UPDATE cnt_tb SET cam_id='one' WHERE minute=16;",
  };
  const std::string pristine = m_path + ".pristine";
  std::filesystem::copy_file(m_path, pristine);
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    std::filesystem::remove(m_path);  // MinGW's copy_file refuses to overwrite
    std::filesystem::copy_file(pristine, m_path);
    ASSERT_EQ(ExecOnDatabase(m_path, sql), 0);
    _struct_cnt_info row = Listed();
    EXPECT_EQ(Read(row), idxdb::kOldMinuteRowNone);
    EXPECT_EQ(row.start_time, 0);
    EXPECT_EQ(row.size, 0);
    EXPECT_EQ(row.img, 0);
  }
}

TEST_F(OldMinuteRowTest, NoUsableTableGivesNothing) {
  {
    SCOPED_TRACE("missing, and stays missing");
    const std::string missing = m_folder.path() + "/20240106_bak.db";
    _struct_cnt_info row = Listed();
    EXPECT_EQ(idxdb::ReadOldMinuteRow(missing, row), idxdb::kOldMinuteRowNoTable);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
  const std::string pristine = m_path + ".pristine";
  std::filesystem::copy_file(m_path, pristine);
  const char* const shapes[] = {
      "CREATE INDEX cnt_key ON cnt_tb (rec_id);",
      "ALTER TABLE cnt_tb ADD COLUMN extra INTEGER;",
      "DROP TABLE cnt_tb;",
  };
  for (const char* sql : shapes) {
    SCOPED_TRACE(sql);
    std::filesystem::remove(m_path);  // MinGW's copy_file refuses to overwrite
    std::filesystem::copy_file(pristine, m_path);
    ASSERT_EQ(ExecOnDatabase(m_path, sql), 0);
    _struct_cnt_info row = Listed();
    EXPECT_EQ(Read(row), idxdb::kOldMinuteRowNoTable);
    EXPECT_EQ(row.img, 0);
  }
  {
    SCOPED_TRACE("not SQLite");
    std::ofstream(m_path, std::ios::trunc) << "hour,minute\n10,16\n";
    _struct_cnt_info row = Listed();
    EXPECT_EQ(Read(row), idxdb::kOldMinuteRowNoTable);
    EXPECT_EQ(row.img, 0);
  }
}

}  // namespace
