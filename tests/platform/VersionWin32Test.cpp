// File version information through the system's version functions.
#include <gtest/gtest.h>

#include "platform/LanguageLibraryVersion.h"
#include "platform/ProgramPath.h"
#include "tests/support/TempFolder.h"

using namespace platform;

TEST(VersionWin32Test, ReadsTheVersionResourceOfAProgramFile) {
  FileVersionRecord record;
  ASSERT_TRUE(ReadFileVersionRecord(GetModuleFilePath(), record));
  EXPECT_EQ(record.version[0], 4);
  EXPECT_EQ(record.version[1], 4);
  EXPECT_EQ(record.version[2], 0);
  EXPECT_EQ(record.version[3], 7);
  EXPECT_TRUE(record.hasTranslation);
  EXPECT_EQ(record.language, 0x0409);
  EXPECT_EQ(record.codePage, 0x04b0);
  EXPECT_EQ(record.privateBuild, "rb-test");
}

TEST(VersionWin32Test, FileWithoutResourceOrMissingHasNone) {
  testsupport::TempFolder temp;
  const std::string plain = temp / "Lang.dll";
  // The text begins like a program file but holds no resource, so the read must fail just as it
  // does for a missing file.
  testsupport::WriteFile(plain, "MZ not really a library");
  FileVersionRecord record;
  EXPECT_FALSE(ReadFileVersionRecord(plain, record));
  EXPECT_FALSE(ReadFileVersionRecord(temp / "missing.dll", record));
  EXPECT_FALSE(record.hasTranslation);
}
