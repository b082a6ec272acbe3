// Files, folders and locks under Windows: UTF-8 names with Japanese
// characters, backslash paths, the program's own path and mandatory locks.
#include <gtest/gtest.h>
#include <io.h>

#include <fcntl.h>

#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Written as UTF-8 bytes, so the name does not depend on the character set the compiler assumes
// for the source.
const std::string kRecordings =
    "\xE9\x8C\xB2\xE7\x94\xBB\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF";  // "録画データ"
// The literal is split because a hex escape takes every hex digit that follows: joined, \xA9 and 1
// would be read as the single escape \xA91.
const std::string kCameraFile =
    "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9"
    "1.tav";  // "カメラ1.tav"

TEST(FilesWin32Test, JapaneseFolderAndFileNamesWorkWhateverTheCodePage) {
  testsupport::TempFolder temp;
  const std::string folder = temp / kRecordings;
  // Made with the wide Windows call, so the name on the disk does not depend on the code page.
  ASSERT_TRUE(CreateDirectoryW(win32::Widen(folder).c_str(), nullptr));
  const std::string file = JoinPath(folder, kCameraFile);

  ASSERT_TRUE(ReplaceFileAtomically(file, "first"));
  // The second call has to replace an existing file, which the first did not.
  ASSERT_TRUE(ReplaceFileAtomically(file, "second"));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");

  const std::string copy = JoinPath(folder,
                                    "\xE5\x86\x99"
                                    ".tav");  // "写.tav"
  ASSERT_TRUE(CopyFileAtomically(file, copy));
  ASSERT_TRUE(ReadWholeFile(copy, text));
  EXPECT_EQ(text, "second");

  std::vector<FolderEntry> entries;
  // The pattern is in capitals and the files end in .tav, so this also checks that case is
  // ignored.
  ASSERT_TRUE(SearchFolder(folder, "*.TAV", entries));
  ASSERT_EQ(entries.size(), 2u);  // no temporary file left behind
  EXPECT_EQ(entries[0].name, kCameraFile);
  EXPECT_EQ(entries[0].type, EntryType::RegularFile);

  ASSERT_TRUE(SearchFolder(temp.path(), "*", entries));
  // The search also reports the two dot entries, so one folder gives three.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  EXPECT_EQ(entries[2].name, kRecordings);
  EXPECT_TRUE(entries[2].isDirectory);

  const std::string ini = JoinPath(folder, "config4.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("MAIN", "SaveFolder", folder, ini));
  std::string value;
  GetPrivateProfileStringA("MAIN", "SaveFolder", "", value, ini, 1024);
  EXPECT_EQ(value, folder);
}

TEST(FilesWin32Test, JapaneseFoldersAreMadeEnteredAndRemovedOnlyWhenEmpty) {
  testsupport::TempFolder temp;
  const std::string folder = temp / kRecordings;
  ASSERT_TRUE(MakeFolder(folder));
  // A folder that already exists counts as success.
  EXPECT_TRUE(MakeFolder(folder));  // already there
  EXPECT_TRUE(IsFolder(folder));
  const std::string file = JoinPath(folder, kCameraFile);
  ASSERT_TRUE(ReplaceFileAtomically(file, "x"));

  // The current folder belongs to the whole process, so it is kept here and set back below.
  wchar_t before[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentFolder(folder));
  EXPECT_TRUE(PathExists(kCameraFile));  // found from the current folder
  EXPECT_FALSE(SetCurrentFolder(temp / "missing"));
  // Windows does not remove a folder that is the current one of a process, so the test must leave
  // it before the removals. The failed change above had left it in place.
  ASSERT_TRUE(SetCurrentDirectoryW(before));

  // The recording is still inside, so the folder must stay and keep it.
  EXPECT_FALSE(RemoveEmptyFolder(folder));
  EXPECT_TRUE(PathExists(file));
  ASSERT_TRUE(RemoveFile(file));
  EXPECT_TRUE(RemoveEmptyFolder(folder));
  EXPECT_TRUE(PathIsMissing(folder));
}

TEST(FilesWin32Test, ProfileThatCannotBeReadIsNotReplacedByOneKey) {
  testsupport::TempFolder temp;
  const std::string folder = temp / kRecordings;
  ASSERT_TRUE(CreateDirectoryW(win32::Widen(folder).c_str(), nullptr));
  const std::string ini = JoinPath(folder, "config4.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("MAIN", "SaveFolder", "D:\\Rec", ini));
  EXPECT_FALSE(PathIsMissing(ini));
  EXPECT_TRUE(PathIsMissing(JoinPath(folder, "config5.ini")));
  {
    // Another program holds the file without letting anyone read it, but
    // would let it be replaced.
    win32::UniqueHandle held(CreateFileW(win32::Widen(ini).c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.valid());
    // Changing one key means writing the whole file again. If an unreadable file were taken for an
    // empty one, the new file would hold only this key and SaveFolder would be lost.
    EXPECT_FALSE(WritePrivateProfileStringA("REPAIR", "Interrupted", "1", ini));
  }
  std::string value;
  // The handle is closed by now, so the file can be read again and must still have its old value.
  GetPrivateProfileStringA("MAIN", "SaveFolder", "", value, ini, 1024);
  EXPECT_EQ(value, "D:\\Rec");
}

TEST(FilesWin32Test, MissingSourceOrFolderFailsAndChangesNothing) {
  testsupport::TempFolder temp;
  std::string text;
  EXPECT_FALSE(ReadWholeFile(temp / "missing.tav", text));
  EXPECT_FALSE(ReadWholeFile(temp.path(), text));  // a folder is no file
  EXPECT_FALSE(CopyFileAtomically(temp / "missing.tav", temp / "copy.tav"));
  EXPECT_FALSE(ReplaceFileAtomically(temp / "no-folder\\x.ini", "x"));
  std::vector<FolderEntry> entries;
  EXPECT_FALSE(SearchFolder(temp / "no-folder", "*", entries));
  ASSERT_TRUE(SearchFolder(temp.path(), "*", entries));
  // Only the two dot entries: none of the failed calls left a copy or a temporary file.
  EXPECT_EQ(entries.size(), 2u);
}

TEST(FilesWin32Test, ReadOnlyAttributeMakesAReadOnlyFile) {
  testsupport::TempFolder temp;
  const std::string file = temp / "config4.ini";
  ASSERT_TRUE(ReplaceFileAtomically(file, "[MAIN]\r\n"));
  EXPECT_FALSE(IsExistingReadOnlyFile(file));
  ASSERT_TRUE(SetFileAttributesW(win32::Widen(file).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(IsExistingReadOnlyFile(file));
  EXPECT_FALSE(WritePrivateProfileStringA("MAIN", "RepairDate", "20261216", file));
  // Windows does not delete a read-only file, so the attribute has to go before the temporary
  // folder is cleared.
  SetFileAttributesW(win32::Widen(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FilesWin32Test, ProgramPathIsTheExecutableWithBackslashes) {
  const std::string path = GetModuleFilePath();
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(path[1], ':');
  EXPECT_NE(path.find("platform_tests.exe"), std::string::npos);
  // The folder keeps its closing backslash. JoinPath accepts that form and adds a separator only
  // where none is there, as the last two checks show.
  EXPECT_EQ(GetModuleFolder().back(), '\\');
  EXPECT_EQ(JoinPath("C:\\Tool", "index"), "C:\\Tool\\index");
  EXPECT_EQ(JoinPath("C:\\Tool\\", "index"), "C:\\Tool\\index");
}

TEST(FilesWin32Test, ComparablePathsAreEqualForEverySpellingOfOneFolder) {
  EXPECT_EQ(ComparablePath("d:/Rec/main\\"), "D:\\REC\\MAIN\\");
  EXPECT_EQ(ComparablePath("C:\\\xe9\x8c\xb2\xe7\x94\xbb/\xc3\xa9t\xc3\xa9"),
            ComparablePath("c:/\xe9\x8c\xb2\xe7\x94\xbb\\\xc3\x89T\xc3\x89"));  // 録画, été and ÉTÉ
  EXPECT_NE(ComparablePath("C:\\Rec"), ComparablePath("C:\\Rec2"));
  EXPECT_EQ(ComparablePath(""), "");
}

TEST(FilesWin32Test, LockFileHasOneHolderAtATime) {
  testsupport::TempFolder temp;
  const std::string path = temp / ("\xE9\x8C\xB2"
                                   ".lock");
  ExclusiveFileLock first;
  ASSERT_EQ(first.Take(path), LockFileResult::Taken);
  // Both locks are in one process, and the second is still kept out.
  ExclusiveFileLock second;
  EXPECT_EQ(second.Take(path), LockFileResult::Busy);
  first.Release();
  EXPECT_EQ(second.Take(path), LockFileResult::Taken);
  // The first lock is free again here, so Failed comes from the path: a folder cannot be opened as
  // a lock file, which differs from one that another holder has.
  EXPECT_EQ(first.Take(temp.path()), LockFileResult::Failed);  // a folder
}

TEST(FilesWin32Test, SharedLockKeepsWritersOutUntilReleased) {
  testsupport::TempFolder temp;
  const std::string path = temp / "05_1234.tav";
  ASSERT_TRUE(ReplaceFileAtomically(path, "recording"));
  const int fd = _wopen(win32::Widen(path).c_str(), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  {
    WholeFileLock lock;
    // Nobody else holds the file yet, so a single try without a pause is enough.
    ASSERT_TRUE(lock.Acquire(fd, LockRetry{1, std::chrono::milliseconds(0)}));
    ExclusiveFileLock writer;
    EXPECT_EQ(writer.Take(path), LockFileResult::Busy);
  }
  // The shared lock ended with its block while fd is still open, so it was the lock and not the
  // open file that kept the writer out.
  ExclusiveFileLock writer;
  EXPECT_EQ(writer.Take(path), LockFileResult::Taken);
  _close(fd);
}

// The run names the file that failed and why, on Windows as on POSIX.
TEST(FilesWin32Test, FailedCopiesAndListingsNoteTheirPathAndError) {
  testsupport::TempFolder temp;
  const std::string missing = temp / kRecordings;
  std::vector<FolderEntry> entries;
  // Clears the note before each step, so that an earlier failure cannot satisfy the checks.
  ClearFileError();
  EXPECT_FALSE(SearchFolder(missing, "*", entries));
  EXPECT_EQ(LastFileError().path, missing);
  // The number is an errno value on Windows too, not a Windows error code.
  EXPECT_EQ(LastFileError().number, ENOENT);

  ClearFileError();
  EXPECT_FALSE(CopyFileAtomically(JoinPath(missing, kCameraFile), temp / "copy.tav"));
  // The source cannot be opened, so its path is noted and not that of the target.
  EXPECT_EQ(LastFileError().path, JoinPath(missing, kCameraFile));
  EXPECT_EQ(LastFileError().number, ENOENT);

  ClearFileError();
  ASSERT_TRUE(ReplaceFileAtomically(temp / "source.tav", "recording"));
  EXPECT_FALSE(CopyFileAtomically(temp / "source.tav", JoinPath(missing, kCameraFile)));
  // This time the source exists and the target's folder is missing. The note names the target as
  // the caller gave it.
  EXPECT_EQ(LastFileError().path, JoinPath(missing, kCameraFile));
  EXPECT_EQ(LastFileError().number, ENOENT);
}

}  // namespace
