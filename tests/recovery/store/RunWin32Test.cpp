// Recovery runs on Windows: a save folder with Japanese characters, and
// recordings that another program holds open or locked while the run works.
// Windows binds share modes and locks to a handle, not to a process, so a
// handle of this test stands for the other program's.
#include <gtest/gtest.h>

#include "platform/win32/WideText.h"
#include "tests/recovery/store/RunHarness.h"
#include "tests/support/Wine.h"

namespace {

using namespace testsupport;
using idxdb::testing::ReadCntTable;
using platform::win32::UniqueHandle;
using platform::win32::Widen;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program's handle on `path`; `share` is what it lets others do.
UniqueHandle HoldOpen(const std::string& path, DWORD share) {
  UniqueHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file.valid()) << path;
  return file;
}

size_t LinesWith(const RunHarness& run, const std::string& text) {
  return run.Tool().LogLinesWith(text).size();
}

TEST(RunWin32Test, JapaneseSaveFolderIsRebuiltWholly) {
  RunHarness run("\xE9\x8C\xB2\xE7\x94\xBB\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF");  // "録画データ"
  const auto paths = run.Write({Recording(1, 8, 0, 180), Recording(2, 9, 30, 60)});
  ASSERT_EQ(paths.size(), 4u);
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(run.Item(0).bCompleted);
  EXPECT_EQ(run.Item(0).strText, BuiltInStatusText(kTextDone));
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 4u);
  for (const std::string& path : paths) EXPECT_TRUE(Exists(path)) << path;
}

TEST(RunWin32Test, RecordingHeldOpenWithoutSharingIsKeptAndReported) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180)});
  ASSERT_EQ(paths.size(), 3u);
  const UniqueHandle holder = HoldOpen(paths[1], 0);
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[1]));
  EXPECT_EQ(LinesWith(run, "{3007}Call: GetCNTInfo() I/O Error, file kept [err:-5][path:" + paths[1] + "]"),
            1u);
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 2u);
  EXPECT_TRUE(run.Item(0).bCompleted);
}

TEST(RunWin32Test, LockedRecordingIsKeptAndReported) {
  if (RunsUnderWine()) GTEST_SKIP() << "Wine does not hold reads and writes to byte-range locks";
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180)});
  ASSERT_EQ(paths.size(), 3u);
  const UniqueHandle holder = HoldOpen(paths[1], kShareAll);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(holder.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
  run.SelectDays({kDay});
  run.Run();
  UnlockFileEx(holder.get(), 0, MAXDWORD, MAXDWORD, &whole);

  EXPECT_TRUE(Exists(paths[1]));
  EXPECT_EQ(LinesWith(run, "file kept [err:-5][path:" + paths[1] + "]"), 1u);
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 2u);
  EXPECT_TRUE(run.Item(0).bCompleted);
}

TEST(RunWin32Test, UnreadableRecordingThatCannotBeDeletedIsReportedSo) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180)});
  ASSERT_EQ(paths.size(), 3u);
  Damage(paths[1], tavgen::Damage::ShortHeader);
  // Readable by others, but not to be deleted while this handle is open.
  const UniqueHandle holder = HoldOpen(paths[1], FILE_SHARE_READ | FILE_SHARE_WRITE);
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[1]));
  EXPECT_EQ(
      LinesWith(run, "{3003}Call: GetCNTInfo() Error, file not deleted [err:-1][path:" + paths[1] + "]"), 1u);
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 2u);
  EXPECT_TRUE(run.Item(0).bCompleted);
}

}  // namespace
