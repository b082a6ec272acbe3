#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/StorePaths.h"
#include "tests/support/TempFolder.h"

using testsupport::WriteFile;

namespace {

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

TEST(StorePaths, MakeStorePathStopsAtTheFirstAbsentLevel) {
  struct Case {
    int day, camera, hour, minute;
    const char* id;
    const char* expected;
  } cases[] = {
      {-1, 3, 7, 5, "1234", "/rec"},
      {20240105, -1, 7, 5, "1234", "/rec/tav_20240105"},
      {20240105, 3, -1, 5, "1234", "/rec/tav_20240105/00003"},
      {20240105, 3, 7, 5, "1234", "/rec/tav_20240105/00003/07/05_1234.tav"},
      {20240105, 3, 7, 5, "", "/rec/tav_20240105/00003/07"},
      {20240105, 3, 7, -1, "1234", "/rec/tav_20240105/00003/07"},
      // Padded to the width, never cut to it.
      {123, 0, 0, 0, "1", "/rec/tav_00000123/00000/00/00_1.tav"},
      {123456789, 123456, 123, 60, "1", "/rec/tav_123456789/123456/123/60_1.tav"},
  };
  if (platform::kPathStyle == platform::PathStyle::Windows)
    GTEST_SKIP() << "POSIX paths; StorePathsWin32Test holds the Windows form";
  for (const Case& c : cases)
    EXPECT_EQ(MakeStorePath("/rec", c.day, c.camera, c.hour, c.minute, c.id), c.expected);
}

TEST(StorePaths, ListingsOfEmptyAndMissingFolders) {
  testsupport::TempFolder store;
  std::string day = store / "tav_20240105";
  std::string camera = day + "/00003";
  MakeFolder(camera);

  // Both lists start with an entry, so the checks for emptiness also prove that a call clears its
  // output instead of appending to it.
  std::vector<std::string> names{"stale"};
  std::vector<int> numbers{42};
  // An existing camera folder without hour folders: success with no hours.
  EXPECT_EQ(GetNumericFolderList(camera, "??", numbers), 0);
  EXPECT_TRUE(numbers.empty());
  EXPECT_EQ(ListFolder(camera, "??", names), 0);
  EXPECT_TRUE(names.empty());
  // A day folder without camera folders: success with no camera.
  std::filesystem::remove(camera);
  EXPECT_EQ(GetNumericFolderList(day, "?????", numbers), 0);
  EXPECT_TRUE(numbers.empty());
  // A missing folder, or nothing that matches: -1.
  EXPECT_EQ(GetNumericFolderList(store / "tav_20240106", "?????", numbers), -1);
  EXPECT_EQ(ListFolder(store / "missing", "*", names), -1);
  EXPECT_EQ(ListFolder(day, "??_*.tav", names), -1);
  EXPECT_TRUE(names.empty());
}

TEST(StorePaths, NumericFolderListIsAscendingAndSkipsOtherNames) {
  testsupport::TempFolder hours;
  // "3" and "03" both count as 3 and both stay in the result, "007" becomes 7, while "abc" and
  // ".hidden9" give no number. The order is by value: sorted as text, "12" would come before "3".
  for (const char* name : {"12", "3", "abc", "007", "03", ".hidden9"}) MakeFolder(hours / name);
  WriteFile(hours / "5", "");  // files count too
  std::vector<int> numbers;
  ASSERT_EQ(GetNumericFolderList(hours.path(), "", numbers), 0);
  EXPECT_EQ(numbers, (std::vector<int>{3, 3, 5, 7, 12}));
}

TEST(StorePaths, DayFoldersHaveTheExactShape) {
  testsupport::TempFolder save;
  for (const char* name :
       {"tav_20240105", "tav_2024010X", "tav_202401051", "TAV_20240106", "tav_2024010", "xtav_20240107"})
    MakeFolder(save / name);
  std::vector<std::string> days;
  ListDayFolders(save.path(), days);
  // The prefix matches in either case and the name keeps its spelling. Upper case sorts first, so
  // the 6th precedes the 5th here: the list is in text order, not in date order.
  EXPECT_EQ(days, (std::vector<std::string>{"TAV_20240106", "tav_20240105"}));
  ListDayFolders(save / "missing", days);
  EXPECT_TRUE(days.empty());
}

TEST(StorePaths, OnlyTheLatestDayDecidesWhetherADatabaseExists) {
  testsupport::TempFolder save;
  EXPECT_FALSE(HasDayDatabase(save.path()));
  WriteFile(save / "tav_20240104/20240104.db", "");
  EXPECT_TRUE(HasDayDatabase(save.path()));
  // The newer day has no database, so the answer turns to false although the database of the 4th
  // is still there.
  MakeFolder(save / "tav_20240105");
  EXPECT_FALSE(HasDayDatabase(save.path()));
  MakeFolder(save / "tav_20240105/20240105.db");  // a folder is not the database
  EXPECT_FALSE(HasDayDatabase(save.path()));
}

class ConfiguredFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_table.clear();
    config_table["MAIN"]["SaveFolder"] = "D:\\REC";
    config_table["CAMERA_00002"]["CamSaveFolder"] = "/srv/cam2";
    // Camera number 0 is set on purpose: its folder must not count as configured, which the
    // "/srv/cam0" case below expects.
    config_table["CAMERA_00000"]["CamSaveFolder"] = "/srv/cam0";
  }
  void TearDown() override {
    config_table.clear();
    g_bAutoMode = false;
    platform::SetModuleFilePathForTesting("");
  }
};

TEST_F(ConfiguredFolderTest, ComparesWholeTextsIgnoringAsciiCase) {
  // A trailing backslash makes a different text, so "D:\\Rec\\" does not match "D:\\REC", while
  // "d:\\rec" does.
  struct Case {
    const char* folder;
    bool configured;
  } cases[] = {{"D:\\REC", true},   {"d:\\rec", true},    {"D:\\Rec\\", false}, {"/srv/cam2", true},
               {"/SRV/CAM2", true}, {"/srv/cam0", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsConfiguredSaveFolder(c.folder), c.configured) << c.folder;
}

TEST_F(ConfiguredFolderTest, IndexRootInBothPathStyles) {
  using platform::PathStyle;
  // The style is an argument here, so the Windows form is checked on every platform. The drive
  // letter stays as a folder of its own, which keeps equal paths on D: and E: apart.
  EXPECT_EQ(MakeIndexRootIn("C:\\Tool\\", "D:\\Rec\\Main", PathStyle::Windows),
            "C:\\Tool\\index\\D\\Rec\\Main");
  EXPECT_EQ(MakeIndexRootIn("C:\\Tool\\", "E:\\x\\y", PathStyle::Windows), "C:\\Tool\\index\\E\\x\\y");
  EXPECT_EQ(MakeIndexRootIn("/opt/tav/", "/srv/rec/main", PathStyle::Posix), "/opt/tav/index/srv/rec/main");
  // The program's own style (on Windows in StorePathsWin32Test).
  if (platform::kPathStyle == PathStyle::Posix) {
    platform::SetModuleFilePathForTesting("/opt/tav/Rebuild4");
    EXPECT_EQ(MakeIndexRoot("/srv/rec/main"), "/opt/tav/index/srv/rec/main");
  }
}

// The steps build on each other, each adding or removing one condition, so their order matters.
TEST_F(ConfiguredFolderTest, ChooseIndexRootFollowsItsRules) {
  testsupport::TempFolder root;
  platform::SetModuleFilePathForTesting(platform::JoinPath(root / "tool", "Rebuild4"));
  std::string save = root / "save";
  std::string index = MakeIndexRoot(save);
#ifdef _WIN32
  std::string saveWithoutColon = save;
  saveWithoutColon.erase(1, 1);  // "C:\..." below the index is "C\..."
  ASSERT_EQ(index, root / ("tool\\index\\" + saveWithoutColon));
#else
  ASSERT_EQ(index, root / "tool/index" + save);
#endif
  MakeFolder(save);

  EXPECT_EQ(ChooseIndexRoot(save), save);  // nothing anywhere, not configured
  config_table["CAMERA_00002"]["CamSaveFolder"] = save;
  EXPECT_EQ(ChooseIndexRoot(save), index);  // configured
  WriteFile(index + "/tav_20240105/20240105.db", "");
  // With the configuration emptied, only the database written above can still lead to the index
  // tree.
  config_table.clear();
  EXPECT_EQ(ChooseIndexRoot(save), index);  // the index tree holds the database
  // Both trees hold a database from here on, and the save folder wins until automode overrides it.
  WriteFile(save + "/tav_20240105/20240105.db", "");
  EXPECT_EQ(ChooseIndexRoot(save), save);  // the save folder holds it
  g_bAutoMode = true;
  EXPECT_EQ(ChooseIndexRoot(save), index);  // automode always uses the index tree
}

}  // namespace
