/*
 * Checks wildcard matching on plain strings first, then folder listings made from real files,
 * folders, links and a fifo in a temporary folder. The listing tests pass one entries vector to
 * several SearchFolder calls, and each call must leave only its own result there. They read
 * entries by index, so they also fix the order: "." and ".." first, then the other names sorted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>

#include "platform/FolderSearch.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

TEST(FolderSearch, WildcardsOfTheStoreLayout) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"00003", "?????", true},
      {"3", "?????", true},  // trailing "?" may match none
      {".", "?????", true},
      {"..", "??", true},
      {"123456", "?????", false},
      {"07", "??", true},
      {"tav_20240105", "tav_????????", true},
      {"TAV_20240105", "tav_????????", true},
      {"tav_", "tav_????????", true},
      {"tav_202401051", "tav_????????", false},
      {".", "tav_????????", false},
      {"05_1234.tav", "??_*.tav", true},
      {"05_1234.TAV", "??_*.tav", true},
      {"05_1234.tav.bak", "??_*.tav", false},
      {"5_1234.tav", "??_*.tav", false},
      {"05_1234_01.tav", "??_*_??.tav", true},
      {"05_1234.tav", "??_*_??.tav", false},
      {"05_1234_01.tav", "??_*.tav", true},
      {"anything", "*", true},
      {"", "*", true},
      {"recover_log_20240105.txt", "recover_log_*.txt", true},
      {"a", "a?b?", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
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

  // The vector still holds four entries here, so the empty check shows that a failed search clears
  // it.
  EXPECT_FALSE(SearchFolder(folder / "missing", "*", entries));
  EXPECT_TRUE(entries.empty());
}

TEST(FolderSearch, EntriesTellTheirOwnTypeWithoutFollowingLinks) {
  testsupport::TempFolder folder;
  mkdir((folder / "07").c_str(), 0755);
  testsupport::WriteFile(folder / "05_a.tav", "");
  ASSERT_EQ(mkfifo((folder / "05_b.tav").c_str(), 0644), 0);
  // The type describes the entry itself, while isDirectory describes what a link leads to. "08" is
  // therefore a Link that is also a directory, and "09", which leads nowhere, is a Link that is
  // not.
  ASSERT_EQ(symlink((folder / "07").c_str(), (folder / "08").c_str()), 0);
  ASSERT_EQ(symlink("09", (folder / "09").c_str()), 0);  // a loop
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(SearchFolder(folder.path(), "*", entries));
  ASSERT_EQ(entries.size(), 7u);
  const struct {
    const char* name;
    EntryType type;
    bool isDirectory;
  } expected[] = {{"05_a.tav", EntryType::RegularFile, false},
                  {"05_b.tav", EntryType::Special, false},
                  {"07", EntryType::Directory, true},
                  {"08", EntryType::Link, true},
                  {"09", EntryType::Link, false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    // The offset of 2 skips "." and "..".
    EXPECT_EQ(entries[i + 2].name, expected[i].name);
    EXPECT_EQ(entries[i + 2].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(entries[i + 2].isDirectory, expected[i].isDirectory) << expected[i].name;
  }

  // A link in the place of the folder itself is followed only when asked to.
  EXPECT_TRUE(SearchFolder(folder / "08", "*", entries));
  // "08" was listed just before through the link, so only the Refuse option can make this fail.
  // The real folder "07" still passes with it.
  EXPECT_FALSE(SearchFolder(folder / "08", "*", entries, FolderLink::Refuse));
  EXPECT_FALSE(SearchFolder(folder / "09", "*", entries, FolderLink::Refuse));
  EXPECT_TRUE(SearchFolder(folder / "07", "*", entries, FolderLink::Refuse));
}

TEST(FolderSearch, FolderMadeUnreadableFailsUntilTheScopeEnds) {
  testsupport::TempFolder folder;
  mkdir((folder / "07").c_str(), 0755);
  std::vector<FolderEntry> entries;
  {
    // The inner block ends this object before the last search, which needs the folder to be
    // readable again.
    ScopedUnreadableFolder unreadable(folder / "07");
    EXPECT_FALSE(SearchFolder(folder / "07", "*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(SearchFolder(folder.path(), "*", entries));
  }
  EXPECT_TRUE(SearchFolder(folder / "07", "*", entries));
}

}  // namespace
