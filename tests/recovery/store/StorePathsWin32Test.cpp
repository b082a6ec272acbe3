// Store paths under Windows: drive letters, backslashes, a save folder with
// Japanese characters.
#include <gtest/gtest.h>

#include "platform/ProgramPath.h"
#include "platform/win32/WideText.h"
#include "recovery/store/StorePaths.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(StorePathsWin32Test, IndexRootDropsTheDrivesColonBelowTheToolFolder) {
  platform::SetModuleFilePathForTesting("C:\\Tool\\Rebuild4.exe");
  EXPECT_EQ(MakeIndexRoot("D:\\Rec\\Main"), "C:\\Tool\\index\\D\\Rec\\Main");
  // No fixture resets the process-wide program path here, so the test does it itself. The check
  // above is an EXPECT, which lets this line run even after a mismatch.
  platform::SetModuleFilePathForTesting("");
}

TEST(StorePathsWin32Test, StorePathsUseBackslashes) {
  EXPECT_EQ(MakeStorePath("D:\\Rec", 20240105, 1, 7, 5, "1234"),
            "D:\\Rec\\tav_20240105\\00001\\07\\05_1234.tav");
}

TEST(StorePathsWin32Test, DaysAndCamerasOfAJapaneseSaveFolder) {
  testsupport::TempFolder temp;
  const std::string save = temp / "\xE9\x8C\xB2\xE7\x94\xBB";  // "録画"
  // Camera -1 ends the path at the day folder.
  const std::string day = MakeStorePath(save, 20240105, -1, -1, -1, "");
  // Written out of order to show the sorting. "x0001" has the five characters that the pattern
  // asks for but is no number, so the cameras are 1 and 2.
  for (const char* camera : {"\\00002", "\\00001", "\\x0001"})
    testsupport::WriteFile(day + camera + "\\07\\05_1234.tav", "");
  // Right length, but a letter in the place of the last digit: not a day folder.
  testsupport::WriteFile(save + "\\tav_2024010x\\note", "");

  std::vector<std::string> days;
  ListDayFolders(save, days);
  EXPECT_EQ(days, std::vector<std::string>{"tav_20240105"});
  std::vector<int> cameras;
  EXPECT_EQ(GetNumericFolderList(day, "?????", cameras), 0);
  EXPECT_EQ(cameras, (std::vector<int>{1, 2}));
  std::vector<std::string> files;
  // Minute -1 ends the path at the hour folder; the listing returns bare file names without their
  // folder.
  EXPECT_EQ(ListFolder(MakeStorePath(save, 20240105, 1, 7, -1, ""), "??_*.tav", files), 0);
  EXPECT_EQ(files, std::vector<std::string>{"05_1234.tav"});
}

}  // namespace
