#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FolderSearch.h"
#include "tests/platform/TempFolder.h"

using namespace platform;

namespace {

TEST(FolderSearch, WildcardsOfTheStoreLayout) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"00003", "?????", true},   {"3", "?????", true},  // trailing "?" may match none
      {".", "?????", true},       {"..", "??", true},    {"123456", "?????", false},
      {"07", "??", true},         {"tav_20240105", "tav_????????", true},
      {"TAV_20240105", "tav_????????", true},            {"tav_", "tav_????????", true},
      {"tav_202401051", "tav_????????", false},          {".", "tav_????????", false},
      {"05_1234.tav", "??_*.tav", true},                 {"05_1234.TAV", "??_*.tav", true},
      {"05_1234.tav.bak", "??_*.tav", false},            {"5_1234.tav", "??_*.tav", false},
      {"05_1234_01.tav", "??_*_??.tav", true},           {"05_1234.tav", "??_*_??.tav", false},
      {"05_1234_01.tav", "??_*.tav", true},              {"anything", "*", true},
      {"", "*", true},            {"recover_log_20240105.txt", "recover_log_*.txt", true},
      {"a", "a?b?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(FolderSearch, ListsDotEntriesOfAnExistingFolderAndFailsOnAMissingOne) {
  testsupport::TempFolder folder;
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(SearchFolder(folder.path(), "??", entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");

  mkdir((folder / "07").c_str(), 0755);
  testsupport::WriteFile(folder / "03", "");
  testsupport::WriteFile(folder / "123", "");
  ASSERT_TRUE(SearchFolder(folder.path(), "??", entries));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].name, "03");
  EXPECT_FALSE(entries[2].isDirectory);
  EXPECT_EQ(entries[3].name, "07");
  EXPECT_TRUE(entries[3].isDirectory);

  EXPECT_FALSE(SearchFolder(folder / "missing", "*", entries));
  EXPECT_TRUE(entries.empty());
}

}  // namespace
