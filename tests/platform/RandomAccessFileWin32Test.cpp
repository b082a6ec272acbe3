// Recording file access under Windows: Japanese names, positional reads and
// writes, and the share modes that let the recorder go on with its files
// while a run has them open; files held or locked by another opener.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/RandomAccessFile.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wine.h"

using platform::RandomAccessFile;
using platform::win32::UniqueHandle;
using platform::win32::Widen;

namespace {

// The name is spelled as UTF-8 bytes, so it does not depend on how the compiler reads the source.
// The literal is split before "1.tav" because a hex escape takes every hex digit that follows, and
// "\xA9" would swallow the "1".
const std::string kCameraFile =
    "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9"
    "1.tav";  // "カメラ1.tav"

// Stands for another program that uses the file. It opens only what exists, and a share value of 0
// keeps all other openers out. The caller checks valid() for failure.
UniqueHandle OpenOther(const std::string& path, DWORD access, DWORD share) {
  return UniqueHandle(CreateFileW(Widen(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(RandomAccessFileWin32Test, JapaneseNameReadWriteTruncateAndLength) {
  testsupport::TempFolder temp;
  const std::string path = temp / kCameraFile;
  testsupport::WriteFile(path, "0123456789");

  RandomAccessFile file;
  int64_t length = -1;
  ASSERT_TRUE(file.Open(path, RandomAccessFile::Access::ReadWrite, length));
  EXPECT_EQ(length, 10);
  ASSERT_TRUE(file.WriteAt(12, "ab", 2));  // past the end: the gap reads as zeros
  char bytes[20] = {};
  // The file is now 14 bytes long: ten digits, a gap of two and "ab". From offset 8 that leaves 6,
  // so a read that reaches the end returns a smaller count and does not fail.
  EXPECT_EQ(file.ReadAt(8, bytes, sizeof bytes), 6);
  EXPECT_EQ(std::string(bytes, 6), std::string("89\0\0ab", 6));
  EXPECT_EQ(file.ReadAt(100, bytes, 4), 0);
  // -1 means an error, while 0 in the line before means that nothing is left to read.
  EXPECT_EQ(file.ReadAt(-1, bytes, 4), -1);
  EXPECT_EQ(file.DataAtOrAfter(3), 3);
  ASSERT_TRUE(file.Truncate(4));
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(file.Length(), 4);
  file.Close();
  EXPECT_EQ(platform::FileLength(path), 4);
  EXPECT_EQ(testsupport::ReadFile(path), "0123");
}

TEST(RandomAccessFileWin32Test, OthersMayWriteRenameAndDeleteWhileItIsOpen) {
  testsupport::TempFolder temp;
  const std::string path = temp / kCameraFile;
  testsupport::WriteFile(path, "recording");
  RandomAccessFile file;
  int64_t length = 0;
  ASSERT_TRUE(file.Open(path, RandomAccessFile::Access::Read, length));

  // Windows checks the share modes both ways: the open file must allow writing, and this opener
  // must allow the reading already going on. The handle is closed at the end of the statement, so
  // it plays no part in the rename below.
  EXPECT_TRUE(OpenOther(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE).valid());
  const std::string moved = temp / "moved.tav";
  // Windows allows the rename and the delete only because the open file was opened with
  // FILE_SHARE_DELETE.
  EXPECT_TRUE(MoveFileExW(Widen(path).c_str(), Widen(moved).c_str(), 0));
  EXPECT_TRUE(DeleteFileW(Widen(moved).c_str()));
}

TEST(RandomAccessFileWin32Test, FileHeldWithoutSharingIsNotOpened) {
  testsupport::TempFolder temp;
  const std::string path = temp / kCameraFile;
  testsupport::WriteFile(path, "recording");
  const UniqueHandle holder = OpenOther(path, GENERIC_READ, 0);
  ASSERT_TRUE(holder.valid());

  RandomAccessFile file;
  int64_t length = 0;
  // Cleared first, so that the EACCES below must come from this Open.
  errno = 0;
  EXPECT_FALSE(file.Open(path, RandomAccessFile::Access::Read, length));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(file.IsOpen());
}

TEST(RandomAccessFileWin32Test, LockedBytesFailTheReadAndTheWrite) {
  if (testsupport::RunsUnderWine()) GTEST_SKIP() << "Wine does not hold reads and writes to byte-range locks";
  testsupport::TempFolder temp;
  const std::string path = temp / kCameraFile;
  testsupport::WriteFile(path, "recording");
  // This holder shares everything, so Open succeeds and only the byte lock can make the read and
  // the write fail.
  const UniqueHandle holder =
      OpenOther(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  // The zeroed structure starts the range at offset 0, and the two MAXDWORD values give it a
  // length far beyond the end of the file. A lock belongs to the handle that took it, so it also
  // stops another handle in the same process. The unlock must name the same range.
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(holder.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));

  RandomAccessFile file;
  int64_t length = 0;
  ASSERT_TRUE(file.Open(path, RandomAccessFile::Access::ReadWrite, length));
  char bytes[4] = {};
  errno = 0;
  EXPECT_EQ(file.ReadAt(0, bytes, sizeof bytes), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(file.WriteAt(0, "x", 1));
  UnlockFileEx(holder.get(), 0, MAXDWORD, MAXDWORD, &whole);
  // The same open file reads again, so the failed calls have not spoiled it.
  EXPECT_EQ(file.ReadAt(0, bytes, sizeof bytes), 4);
}

TEST(RandomAccessFileWin32Test, FoldersAndMissingFilesAreRefused) {
  testsupport::TempFolder temp;
  RandomAccessFile file;
  int64_t length = 0;
  EXPECT_FALSE(file.Open(temp.path(), RandomAccessFile::Access::Read, length));
  errno = 0;
  EXPECT_FALSE(file.Open(temp / "missing.tav", RandomAccessFile::Access::Read, length));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::FileLength(temp / "missing.tav"), -1);
}

TEST(RandomAccessFileWin32Test, TemporaryFileBesideGetsAHiddenName) {
  testsupport::TempFolder temp;
  const std::string target = temp / kCameraFile;
  RandomAccessFile file;
  std::string path;
  // The target itself is never created; only its folder and name are needed.
  ASSERT_TRUE(file.CreateTemporaryBeside(target, path));
  // The temporary name is "." plus the target's name plus ".rb4tmp-", in the same folder. Only
  // this beginning is compared, and the rest is left open.
  EXPECT_EQ(path.rfind(temp / ("." + kCameraFile + ".rb4tmp-"), 0), 0u) << path;
  EXPECT_TRUE(file.WriteAt(0, "x", 1));
  EXPECT_EQ(file.Length(), 1);
}

}  // namespace
