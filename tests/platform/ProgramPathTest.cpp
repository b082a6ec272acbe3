/*
 * Checks the path and folder of the running program, the two ways to override them, and the
 * joining of paths. An override stays in force for the whole process, so each test that sets one
 * also resets it before it ends.
 */
#include <gtest/gtest.h>

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

TEST(ProgramPath, FolderEndsInSeparatorAndHoldsTheProgram) {
  std::string path = platform::GetModuleFilePath();
  std::string folder = platform::GetModuleFolder();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(folder.back(), platform::kPathSeparator);
  EXPECT_EQ(path.rfind(folder, 0), 0u);
  // Ties the test to the name of its own executable, which must contain this text.
  EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

TEST(ProgramPath, OverrideForTests) {
  platform::SetModuleFilePathForTesting("/opt/tav/Rebuild4");
  EXPECT_EQ(platform::GetModuleFolder(), "/opt/tav/");
  platform::SetModuleFilePathForTesting("");
}

TEST(ProgramPath, ToolFolderStandsForTheProgramFolder) {
  // With or without a final separator the result is the same. The path is the folder plus ".", so
  // cutting it after the last separator gives the folder again.
  for (const char* folder : {"/srv/tool", "/srv/tool/"}) {
    platform::SetToolFolder(folder);
    EXPECT_EQ(platform::GetModuleFolder(), "/srv/tool/") << folder;
    EXPECT_EQ(platform::GetModuleFilePath(), "/srv/tool/.") << folder;
  }
  platform::SetToolFolder("");
  EXPECT_NE(platform::GetModuleFilePath().find("platform_tests"), std::string::npos);
}

TEST(PathSeparator, JoinDoesNotDoubleTheSeparator) {
  EXPECT_EQ(platform::JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(platform::JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::JoinPath("", "b"), "b");
}
