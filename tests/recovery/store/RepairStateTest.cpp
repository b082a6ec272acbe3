/*
 * Checks the repair keys in the MAIN section of the tool's config file, and how the stored failure
 * counter is parsed. UpdateAutoRepairKeys takes its direction from g_bAutoMode: a run by hand
 * resets the unattended keys, an unattended one raises the counter and stamps the time. The tests
 * read the result back from the config file, or from the log when the writes fail.
 */
#include "recovery/store/RepairState.h"

#include <gtest/gtest.h>

#include "recovery/common/RecoverLog.h"
#include "tests/recovery/store/ToolFolderFixture.h"

namespace {

using testsupport::ToolFolder;

TEST(RepairStateTest, RunByHandClearsTheUnattendedKeys) {
  ToolFolder tool;
  tool.AppendConfig("AutoRepairFailDate=20240101101010\r\nAutoRepairFailCounter=7\r\n");
  CRecoverLog log;
  UpdateAutoRepairKeys(log);
  EXPECT_EQ(tool.MainKey(kAutoRepairFailDateKey), "");
  EXPECT_EQ(tool.MainKey(kAutoRepairFailCounterKey), "0");
  EXPECT_EQ(tool.MainKey("LogFileMax"), "30");  // other keys untouched
}

TEST(RepairStateTest, UnattendedRunsCountUpAndStampTheTime) {
  ToolFolder tool;
  g_bAutoMode = true;
  CRecoverLog log;
  for (int run = 1; run <= 3; ++run) {
    UpdateAutoRepairKeys(log);
    EXPECT_EQ(tool.MainKey(kAutoRepairFailCounterKey), std::to_string(run));
  }
  const std::string stamp = tool.MainKey(kAutoRepairFailDateKey);
  // Only the shape can be checked, because the time differs on each run: fourteen digits, as in
  // 20240101101010.
  EXPECT_EQ(stamp.size(), 14u);
  EXPECT_TRUE(IsDigitString(stamp)) << stamp;

  // The next value must come from the file: the loop above ended at 3, so a count held in memory
  // would give 4, not 13.
  platform::WritePrivateProfileStringA("MAIN", kAutoRepairFailCounterKey, "12", tool.ConfigPath());
  UpdateAutoRepairKeys(log);
  EXPECT_EQ(tool.MainKey(kAutoRepairFailCounterKey), "13");
}

TEST(RepairStateTest, StoredCounterIsReadByItsLeadingDigits) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"12abc", 12}, {"abc", 0},
               {"", 0},    {"-3", 0},     {"99999999999999999999", 2147483647}};
  // Parsing stops at the first character that is no digit, so "12abc" gives 12 and "-3" gives 0. A
  // number too large for an int is held at 2147483647.
  for (const Case& c : cases) EXPECT_EQ(ParseRepairCounter(c.text), c.value) << c.text;
}

TEST(RepairStateTest, FailedWritesAreLoggedAndTheRunGoesOn) {
  ToolFolder tool;
  // The folder "missing" is never made, so no config file can be written there, while the log
  // still goes to the tool folder.
  g_strConfigPath = tool.Path() + "/missing/config4.ini";
  CRecoverLog log;
  EXPECT_FALSE(WriteRepairDate(20240105));
  EXPECT_FALSE(WriteRepairOK());
  UpdateAutoRepairKeys(log);
  g_bAutoMode = true;
  UpdateAutoRepairKeys(log);
  EXPECT_EQ(tool.LogLinesWith("{1022}OnInitDialog() Repair Date Write Error. ").size(), 1u);
  // Both calls write the counter, one to reset it and one to raise it, so its error is due twice.
  EXPECT_EQ(tool.LogLinesWith("{1023}OnInitDialog() AutoRepair Fail Counter Write Error. ").size(), 2u);
  EXPECT_EQ(tool.LogLinesWith("{1024}OnInitDialog() AutoRepairFail Date Write Error. ").size(), 1u);
}

TEST(RepairStateTest, RepairDateHoldsTheDayOrRepairOK) {
  ToolFolder tool;
  ASSERT_TRUE(WriteRepairDate(20240105));
  EXPECT_EQ(tool.MainKey(kRepairDateKey), "20240105");
  ASSERT_TRUE(WriteRepairOK());
  EXPECT_EQ(tool.MainKey(kRepairDateKey), "RepairOK");
}

}  // namespace
