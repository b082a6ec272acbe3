#include <gtest/gtest.h>

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

namespace {

// `posix` written as this system writes paths (on Windows with a drive
// letter and backslashes).
std::string SystemPath(std::string posix) {
  if (platform::kPathStyle == platform::PathStyle::Posix) return posix;
  for (char& c : posix)
    if (c == '/') c = platform::kPathSeparator;
  return "C:" + posix;
}

}  // namespace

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
  platform::SetModuleFilePathForTesting(SystemPath("/opt/tav/Rebuild4"));
  EXPECT_EQ(platform::GetModuleFolder(), SystemPath("/opt/tav/"));
  platform::SetModuleFilePathForTesting("");
}

TEST(ProgramPath, ToolFolderStandsForTheProgramFolder) {
  for (const char* folder : {"/srv/tool", "/srv/tool/"}) {
    platform::SetToolFolder(SystemPath(folder));
    EXPECT_EQ(platform::GetModuleFolder(), SystemPath("/srv/tool/")) << folder;
    EXPECT_EQ(platform::GetModuleFilePath(), SystemPath("/srv/tool/.")) << folder;
  }
  platform::SetToolFolder("");
  EXPECT_NE(platform::GetModuleFilePath().find("platform_tests"), std::string::npos);
}
