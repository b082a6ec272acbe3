// Kills tavrecover with SIGKILL at random moments and runs it again: the
// second run must end with the databases and recordings an uninterrupted run
// gives, and the killed run must leave the interrupted-repair mark on the
// day it was working on.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "recovery/common/RecoverLog.h"
#include "tests/recovery/store/ToolFolderFixture.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr int kMaxIterations = 60;
constexpr auto kTimeBudget = std::chrono::seconds(75);

uint32_t Seed() {
  const char* text = std::getenv("RB_CRASH_SEED");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240105u;
}

// The temporary copies of an interrupted copy, unite or repair, without the
// database work files that the rebuild itself resumes from.
int TemporaryCopies(const std::string& save) {
  int count = 0;
  std::istringstream lines(LeftoverWorkFiles(save));
  for (std::string line; std::getline(lines, line);)
    if (!line.ends_with("_new.db") && !line.ends_with("_bak.db")) ++count;
  return count;
}

// With RB_CRASH_KEEP naming a folder, a failed round's store is copied there.
void KeepForInspection(const std::string& save) {
  const char* folder = std::getenv("RB_CRASH_KEEP");
  if (folder != nullptr && CopyTree(save, std::string(folder) + "/save"))
    std::cout << "store kept in " << folder << "/save\n";
}

// The name a repair's or unite's working copy of `file` (a path below the
// save folder) has.
std::string HiddenCopyOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".rb4tmp-Ab12Cd";
}

class CrashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new testsupport::ToolFolder();
    s_reference = new StoreReference();
    const std::string failure = BuildReference(s_folder->Path(), *s_reference);
    ASSERT_EQ(failure, "");
  }
  static void TearDownTestSuite() {
    delete s_reference;
    delete s_folder;
  }

  static testsupport::ToolFolder* s_folder;
  static StoreReference* s_reference;
};

testsupport::ToolFolder* CrashTest::s_folder = nullptr;
StoreReference* CrashTest::s_reference = nullptr;

TEST_F(CrashTest, ReferenceRunRepairsDeletesAndCarriesOver) {
  // The store gives the kill something to cut: repairs, a deletion, unites
  // and a merge with an old database.
  EXPECT_NE(s_reference->pristineFiles, s_reference->referenceFiles);
  EXPECT_LT(s_reference->referenceFiles.size(), s_reference->pristineFiles.size());
  ASSERT_TRUE(s_reference->referenceDays.at(kDays.front()).readable);
  bool carried = false;
  for (const std::string& row : s_reference->referenceDays.at(kDays.front()).idx)
    carried = carried || row.find("|D00B|") != std::string::npos;
  EXPECT_TRUE(carried) << "the old database's keywords are not in the rebuilt one";
}

TEST_F(CrashTest, RunAfterAKillEndsAsAnUninterruptedRun) {
  const uint32_t seed = Seed();
  std::mt19937 random(seed);
  const long runMicros = s_reference->runMicros;
  std::uniform_int_distribution<long> delay(0, runMicros + runMicros / 5);

  int iterations = 0, killed = 0, markedDay = 0, markedOK = 0, temporaries = 0, staleSums = 0;
  const auto start = Clock::now();
  for (; iterations < kMaxIterations && Clock::now() - start < kTimeBudget; ++iterations) {
    const long killAfter = delay(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + " iteration " + std::to_string(iterations) +
                 " kill after " + std::to_string(killAfter) + " us");
    testsupport::ToolFolder tool;
    const std::string save = tool.Path() + "/save";
    ASSERT_TRUE(CopyTree(s_reference->store, save));

    {
      ToolProcess process(tool.Path(), {save}, tool.Path() + "/killed.txt");
      std::this_thread::sleep_for(std::chrono::microseconds(killAfter));
      process.Kill();
      if (process.Wait() == -SIGKILL) ++killed;
    }

    // The mark names the day being rebuilt: the days before it are done,
    // the days after it untouched.
    const std::string repairDate = tool.MainKey("RepairDate");
    if (repairDate != "<absent>" && repairDate != "RepairOK") {
      ++markedDay;
      ASSERT_TRUE(IsDigitString(repairDate)) << repairDate;
      const int markedDate = DigitStringToInt(repairDate);
      ASSERT_NE(std::find(kDays.begin(), kDays.end(), markedDate), kDays.end()) << repairDate;
      EXPECT_EQ(tool.MainKey("RepairFolder"), save);
      for (int day : kDays) {
        if (day == markedDate) continue;
        const DayTables& expected =
            day < markedDate ? s_reference->referenceDays[day] : s_reference->pristineDays[day];
        EXPECT_EQ(ReadDayTables(DayDatabasePath(save, day)), expected) << day;
      }
      // The day's current database is still the old one until the swap.
      EXPECT_EQ(ReadDayTables(DayDatabasePath(save, markedDate)), s_reference->pristineDays[markedDate]);
    } else if (repairDate == "RepairOK") {
      ++markedOK;
    }

    temporaries += TemporaryCopies(save);

    const std::string output = tool.Path() + "/again.txt";
    ASSERT_EQ(RunTool(tool.Path(), {save}, output), 0) << ReadText(output);
    EXPECT_EQ(tool.MainKey("RepairDate"), "RepairOK");
    for (int day : kDays)
      EXPECT_EQ(ReadDayTables(DayDatabasePath(save, day)), s_reference->referenceDays[day]) << day;
    EXPECT_EQ(LostRecordings(s_reference->pristineFiles, s_reference->referenceFiles, RecordingFiles(save),
                             &staleSums),
              "");
    // The rerun removes the temporary copies the kill left.
    EXPECT_EQ(LeftoverWorkFiles(save), "");
    if (HasFailure()) {
      KeepForInspection(save);
      break;
    }
  }

  std::cout << "crash iterations: " << iterations << ", killed during the run: " << killed
            << ", RepairDate left on a day: " << markedDay << ", RepairOK: " << markedOK
            << ", temporary copies left by the kill (removed by the rerun): " << temporaries
            << ", repaired files with a stale header sum: " << staleSums << ", seed " << seed
            << ", uninterrupted run " << runMicros / 1000 << " ms\n";
  RecordProperty("iterations", iterations);
  RecordProperty("killed", killed);
  EXPECT_GE(iterations, 10);
}

// The states a kill can leave between two steps that the random kills above
// hit only by chance, set up directly: each rerun must still end as an
// uninterrupted run.
TEST_F(CrashTest, RunAfterACutBetweenTwoStepsEndsAsAnUninterruptedRun) {
  const int day = kDays.front();
  const std::string id = std::to_string(day);
  const std::string united = "tav_" + id + "/00000/10/16_" + id + "101500.tav";
  const std::string repaired = "tav_" + id + "/00000/23/59_" + id + "235900.tav";
  struct Cut {
    const char* name;
    std::function<void(const std::string& save)> make;
    int staleSums;  // repaired files the rerun leaves with their stale sum
  };
  const auto writeFile = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const auto dayFile = [&](const std::string& save, const std::string& suffix) {
    return save + "/tav_" + id + "/" + id + suffix;
  };
  const auto hiddenDayFile = [&](const std::string& save, const std::string& suffix) {
    return save + "/tav_" + id + "/." + id + suffix;
  };
  const std::string oldDb = ReadText(dayFile(s_reference->store, ".db"));
  const std::string rebuiltDb = ReadText(dayFile(s_folder->Path() + "/reference", ".db"));
  ASSERT_FALSE(oldDb.empty());
  ASSERT_FALSE(rebuiltDb.empty());
  const std::vector<Cut> cuts{
      {"united file in place, extended file not yet deleted",
       [&](const std::string& save) {
         writeFile(save + "/" + united, s_reference->referenceFiles.at(united));
       },
       0},
      // The repair works on a hidden copy: a kill leaves the damaged file
      // whole and the copy beside it, half or wholly written.
      {"repair copy half written beside the damaged file",
       [&](const std::string& save) {
         const std::string bytes = s_reference->referenceFiles.at(repaired);
         writeFile(save + "/" + HiddenCopyOf(repaired), bytes.substr(0, bytes.size() / 2));
       },
       0},
      {"repair copy finished, not yet renamed over the damaged file",
       [&](const std::string& save) {
         writeFile(save + "/" + HiddenCopyOf(repaired), s_reference->referenceFiles.at(repaired));
       },
       0},
      {"copy of the backup database half written",
       [&](const std::string& save) {
         writeFile(hiddenDayFile(save, "_bak.db.rb4tmp-Ab12Cd"), oldDb.substr(0, oldDb.size() / 2));
       },
       0},
      // A file an older in-place repair left: no reader checks the sum, so
      // the rerun finds nothing to repair and the sum stays 0; the recording
      // and the index are whole.
      {"repaired file with its header sum not yet written",
       [&](const std::string& save) {
         std::string bytes = s_reference->referenceFiles.at(repaired);
         bytes.replace(65536 - 4, 4, 4, '\0');
         writeFile(save + "/" + repaired, bytes);
       },
       1},
      {"backup made, new database half written",
       [&](const std::string& save) {
         writeFile(dayFile(save, "_bak.db"), oldDb);
         writeFile(dayFile(save, "_new.db"), rebuiltDb.substr(0, rebuiltDb.size() / 2));
       },
       0},
      {"new database swapped in, backup and new file not yet removed",
       [&](const std::string& save) {
         writeFile(dayFile(save, ".db"), rebuiltDb);
         writeFile(dayFile(save, "_new.db"), rebuiltDb);
         writeFile(dayFile(save, "_bak.db"), oldDb);
       },
       0},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    testsupport::ToolFolder tool;
    const std::string save = tool.Path() + "/save";
    ASSERT_TRUE(CopyTree(s_reference->store, save));
    cut.make(save);
    const std::string output = tool.Path() + "/out.txt";
    ASSERT_EQ(RunTool(tool.Path(), {save}, output), 0) << ReadText(output);
    EXPECT_EQ(AllDays(save), s_reference->referenceDays);
    int staleSums = 0;
    EXPECT_EQ(LostRecordings(s_reference->pristineFiles, s_reference->referenceFiles, RecordingFiles(save),
                             &staleSums),
              "");
    EXPECT_EQ(staleSums, cut.staleSums);
    EXPECT_EQ(LeftoverWorkFiles(save), "");
  }
}

}  // namespace
