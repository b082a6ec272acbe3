// Stamps read by name in a folder held open: each must be the stamp the path
// gives on its own, whichever folder the paths go through and whatever
// happened to the file since the last one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/PathSeparator.h"
#include "platform/RandomAccessFile.h"
#include "tests/support/TempFolder.h"

using platform::FileStamp;
using platform::FileStampOf;
using platform::FileStampReader;
using platform::JoinPath;

namespace {

FileStamp PathStamp(const std::string& path) {
  FileStamp stamp;
  EXPECT_TRUE(FileStampOf(path, stamp)) << path;
  return stamp;
}

// The files of two hours, asked across the change of folder and back.
TEST(FileStampReader, GivesEachPathsOwnStampAcrossFolders) {
  testsupport::TempFolder temp;
  const std::string hour7 = temp / "07";
  const std::string hour8 = temp / "08";
  const std::string paths[] = {JoinPath(hour7, "00_1.tav"), JoinPath(hour7, "01_1.tav"),
                               JoinPath(hour8, "00_1.tav"), JoinPath(hour7, "02_1.tav")};
  std::string text = "x";
  for (const std::string& path : paths) {
    testsupport::WriteFile(path, text);
    text += "yy";
  }
  FileStampReader reader;
  for (const std::string& path : paths) {
    FileStamp stamp;
    ASSERT_TRUE(reader.StampOf(path, stamp)) << path;
    EXPECT_EQ(stamp, PathStamp(path)) << path;
  }
  FileStamp stamp;
  EXPECT_FALSE(reader.StampOf(JoinPath(hour7, "03_1.tav"), stamp));
  EXPECT_FALSE(reader.StampOf(JoinPath(temp / "09", "00_1.tav"), stamp));
  // A folder given as a path of its own is a file of its parent.
  ASSERT_TRUE(reader.StampOf(hour8, stamp));
  EXPECT_EQ(stamp, PathStamp(hour8));
}

// Another file put at the path (a repair's replacement), a file grown, one
// deleted: the stamp is read anew each time, never remembered.
TEST(FileStampReader, SeesTheFileAtThePathAsItIsNow) {
  testsupport::TempFolder temp;
  const std::string path = JoinPath(temp / "07", "00_1.tav");
  const std::string other = JoinPath(temp / "07", "00_2.tav");
  testsupport::WriteFile(path, "first");
  testsupport::WriteFile(other, "replacement");
  FileStampReader reader;
  FileStamp before;
  ASSERT_TRUE(reader.StampOf(path, before));

  std::filesystem::rename(testsupport::FsPath(other), testsupport::FsPath(path));
  FileStamp after;
  ASSERT_TRUE(reader.StampOf(path, after));
  EXPECT_NE(after, before);
  EXPECT_EQ(after, PathStamp(path));

  std::filesystem::remove(testsupport::FsPath(path));
  EXPECT_FALSE(reader.StampOf(path, after));
}

// A folder moved away and another made under its name: after Forget the
// paths lead into the new one.
TEST(FileStampReader, AfterForgetTheFolderIsOpenedAnew) {
  testsupport::TempFolder temp;
  const std::string hour = temp / "07";
  const std::string path = JoinPath(hour, "00_1.tav");
  testsupport::WriteFile(path, "old");
  FileStampReader reader;
  FileStamp old;
  ASSERT_TRUE(reader.StampOf(path, old));

  std::filesystem::rename(testsupport::FsPath(hour), testsupport::FsPath(temp / "moved"));
  testsupport::WriteFile(path, "the new file");
  reader.Forget();
  FileStamp now;
  ASSERT_TRUE(reader.StampOf(path, now));
  EXPECT_EQ(now, PathStamp(path));
  EXPECT_NE(now, old);
}

}  // namespace
