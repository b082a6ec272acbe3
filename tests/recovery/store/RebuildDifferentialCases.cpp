// The same store rebuilt twice over, once with the database lookups per row
// and once with the old rows read once: the runs end alike, leave the same
// files byte for byte and the same day database, damaged files included.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/recovery/store/RunHarness.h"

namespace {

using namespace storetest;
using idxdb::testing::ExecOnDatabase;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;

// Every file below the save folder by relative path: its bytes, or for a day
// database the rows of its tables as text (its pages may lie differently).
std::map<std::string, std::string> Snapshot(const std::string& save) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(save)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string name = std::filesystem::relative(entry.path(), save).string();
    if (entry.path().extension() != ".db") {
      files[name] = ReadAll(path);
      continue;
    }
    for (const char* table : {"idx_tb", "cnt_tb", "sqlite_sequence"}) {
      std::string text;
      for (const SqlRow& row : QueryDatabase(path, std::string("SELECT * FROM ") + table + ";")) {
        for (const auto& value : row) text += (value ? "'" + *value + "'" : "NULL") + ",";
        text += "\n";
      }
      files[name + ":" + table] = text;
    }
  }
  return files;
}

std::vector<std::string> FileNames(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& entry : files) names.push_back(entry.first);
  return names;
}

// Recordings of every codec over hour borders, with sound and extended
// files, and one file of each kind of damage.
std::vector<std::string> WriteStore(RunHarness& run) {
  std::vector<tavgen::StoreRecording> recordings = tavgen::DemoStore(kDay, 3);
  tavgen::StoreRecording damaged = Recording(5, 9, 0, 60 * 8);
  recordings.push_back(damaged);
  std::vector<std::string> paths = run.Write(recordings);
  const std::vector<std::pair<tavgen::Damage, int>> damage = {
      {tavgen::Damage::ShortHeader, 0},      {tavgen::Damage::TablesBeyondData, 3},
      {tavgen::Damage::FileEndZero, 0},      {tavgen::Damage::TrailingBytes, 100},
      {tavgen::Damage::OverwrittenEntry, 2}, {tavgen::Damage::BrokenChain, 2},
      {tavgen::Damage::AbsurdCount, 0},      {tavgen::Damage::WrongCodec, 0},
  };
  const std::string damagedId = tavgen::DefaultRecordingId(damaged);
  size_t next = 0;
  for (const std::string& path : paths)
    if (path.find(damagedId) != std::string::npos && next < damage.size()) {
      Damage(path, damage[next].first, damage[next].second);
      ++next;
    }
  EXPECT_EQ(next, damage.size());
  return paths;
}

TEST(RebuildDifferentialTest, LookupPerRowAndReadOnceLeaveTheSameStore) {
  RunHarness perRow, readOnce;
  perRow.process->m_bPlainAlgorithm = true;
  readOnce.process->m_bPlainAlgorithm = false;
  for (RunHarness* run : {&perRow, &readOnce}) {
    WriteStore(*run);
    run->SelectDays({kDay});
  }
  // First without a day database, then again over the first run's database
  // with values only the recorder could have set, some of them out of range.
  const std::string recorderValues =
      "UPDATE idx_tb SET rec_trigger=4, rec_mode=2, keyword1='0A', interval=1000 WHERE idx_id%2=0;"
      "UPDATE idx_tb SET quality=5, keyword2='ab' WHERE idx_id%3=0;"
      "UPDATE cnt_tb SET reserve01='K'||cnt_id WHERE cnt_id%3=0;";
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (RunHarness* run : {&perRow, &readOnce}) {
      if (pass == 1) {
        ASSERT_EQ(ExecOnDatabase(run->DbPath(kDay), recorderValues), 0);
      }
      run->Run();
    }
    const _struct_item_info a = perRow.Item(0), b = readOnce.Item(0);
    EXPECT_TRUE(a.bCompleted);
    EXPECT_EQ(b.bCompleted, a.bCompleted);
    EXPECT_EQ(b.nProgress, a.nProgress);
    EXPECT_EQ(b.strText, a.strText);
    const auto expected = Snapshot(perRow.Save()), actual = Snapshot(readOnce.Save());
    ASSERT_EQ(FileNames(actual), FileNames(expected));
    EXPECT_FALSE(expected.empty());
    for (const auto& [name, content] : expected) {
      if (name.find(".db:") != std::string::npos)
        EXPECT_EQ(actual.at(name), content) << name;
      else
        EXPECT_TRUE(actual.at(name) == content) << name << " differs";
    }
  }
}

}  // namespace
